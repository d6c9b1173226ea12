/*
 * Turns "bonesInfo" into a map of poses by bone name; without that key the map stays empty and the
 * init still succeeds.
 */
#include "game/levels/LHBoneFrame.h"

#include "game/levels/LHDictionary.h"

bool LHBoneFrame::initWithDictionary(LHDictionary* dict, LHAnimationProperty* property) {
    if (!LHFrame::initWithDictionary(dict, property)) return false;
    if (LHDictionary* info = dict->dictForKey("bonesInfo")) {
        for (const auto& item : info->entries())
            bones_.insert_or_assign(item.first, LHBoneFrameInfo(item.second.asDictionary()));
    }
    return true;
}

// The result points into bones_, so it must not outlive this frame.
const LHBoneFrameInfo* LHBoneFrame::boneFrameInfoForBoneNamed(const std::string& name) const {
    auto it = bones_.find(name);
    return it == bones_.end() ? nullptr : &it->second;
}
