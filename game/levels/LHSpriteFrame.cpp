/*
 * Loads the base key frame fields first, then the frame name to show.
 */
#include "game/levels/LHSpriteFrame.h"

#include "game/levels/LHDictionary.h"

bool LHSpriteFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!LHFrame::initWithDictionary(dict, property)) return false;
    spriteFrameName_ = dict->stringForKey("spriteSheetName");
    return true;
}
