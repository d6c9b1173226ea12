/*
 * Fills a uuid-to-size map from a key frame's dictionary once the base fields have loaded; without
 * a table the map gains nothing and lookups give null.
 */
#include "game/levels/LHScaleFrame.h"

#include "game/levels/LHDictionary.h"

bool LHScaleFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!LHFrame::initWithDictionary(dict, property)) return false;
    if (LHDictionary* table = dict->dictForKey("scales")) {
        for (const std::string& uuid : table->allKeys()) values_[uuid] = table->sizeForKey(uuid);
    }
    return true;
}

const eng::Size* LHScaleFrame::scaleForUUID(const std::string& uuid) const {
    auto it = values_.find(uuid);
    return it == values_.end() ? nullptr : &it->second;
}
