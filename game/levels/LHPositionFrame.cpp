/*
 * Copies the points out of the dictionary at load, so later lookups by uuid need only the map.
 */
#include "game/levels/LHPositionFrame.h"

#include "game/levels/LHDictionary.h"

bool LHPositionFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!LHFrame::initWithDictionary(dict, property)) return false;
    // A frame without this table still loads, holding no values.
    if (LHDictionary* table = dict->dictForKey("positions")) {
        for (const std::string& uuid : table->allKeys()) values_[uuid] = table->pointForKey(uuid);
    }
    return true;
}

const eng::Vec2* LHPositionFrame::positionForUUID(const std::string& uuid) const {
    auto it = values_.find(uuid);
    // Points into the map, so it lasts no longer than the frame.
    return it == values_.end() ? nullptr : &it->second;
}
