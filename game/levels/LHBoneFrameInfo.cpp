/*
 * Reads one bone's pose; a null dictionary leaves the default values.
 */
#include "game/levels/LHBoneFrameInfo.h"

#include "game/levels/LHDictionary.h"

LHBoneFrameInfo::LHBoneFrameInfo(LHDictionary* dict) {
    if (!dict) return;
    position_ = dict->pointForKey("pos");
    rotation_ = dict->floatForKey("rot");
}
