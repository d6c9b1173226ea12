/*
 * Copies each uuid's angle from a key frame's table into a map and hands out pointers into that
 * map, so a result lives no longer than its frame.
 */
#include "game/levels/LHRotationFrame.h"

#include "game/levels/LHDictionary.h"

bool LHRotationFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!LHFrame::initWithDictionary(dict, property)) return false;
    if (LHDictionary* table = dict->dictForKey("rotations")) {
        for (const std::string& uuid : table->allKeys()) values_[uuid] = table->floatForKey(uuid);
    }
    return true;
}

const float* LHRotationFrame::rotationForUUID(const std::string& uuid) const {
    auto it = values_.find(uuid);
    return it == values_.end() ? nullptr : &it->second;
}
