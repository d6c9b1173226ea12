/*
 * Fills a key frame from its dictionary; a missing "frameIndex" reads as 0.
 */
#include "game/levels/LHFrame.h"

#include "game/levels/LHDictionary.h"

bool LHFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!dict) return false;
    frameIndex_ = dict->intForKey("frameIndex");
    property_ = property;
    return true;
}
