/*
 * Builds animation tracks from level dictionaries and holds what the track kinds have in common:
 * key frames, subproperties and the search for nodes to pose. createWithDictionary picks a class
 * by type and runs its init, which makes a nested track for each usable entry of "subproperties".
 * Frames come in through readFrameList, which checks their order and then their values for the
 * node given by targetNode. A parent track and its subproperties split the work, as
 * animatedDescendants leaves out a node whose uuid has a subproperty.
 */
#include "game/levels/LHAnimationProperty.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Node.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHChildrenOpacitiesProperty.h"
#include "game/levels/LHChildrenPositionsProperty.h"
#include "game/levels/LHChildrenRotationsProperty.h"
#include "game/levels/LHChildrenScalesProperty.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHRootBoneProperty.h"
#include "game/levels/LHSpriteFrameProperty.h"
#include "game/levels/LHUtils.h"

namespace {

template <class T>
LHAnimationProperty* make() {
    return new T();
}

}  // namespace

LHAnimationProperty* LHAnimationProperty::createWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    using Maker = LHAnimationProperty* (*)();
    static const std::unordered_map<std::string, Maker> kinds = {
        {"LHPositionProperty", make<LHPositionProperty>},
        {"LHChildrenPositionsProperty", make<LHChildrenPositionsProperty>},
        {"LHRotationProperty", make<LHRotationProperty>},
        {"LHChildrenRotationsProperty", make<LHChildrenRotationsProperty>},
        {"LHScaleProperty", make<LHScaleProperty>},
        {"LHChildrenScalesProperty", make<LHChildrenScalesProperty>},
        {"LHOpacityProperty", make<LHOpacityProperty>},
        {"LHChildrenOpacitiesProperty", make<LHChildrenOpacitiesProperty>},
        {"LHSpriteFrameProperty", make<LHSpriteFrameProperty>},
        {"LHRootBoneProperty", make<LHRootBoneProperty>},
    };
    // A null dictionary also gets the plain class, whose init then fails, so the caller receives
    // null.
    auto it = dict ? kinds.find(dict->stringForKey("type")) : kinds.end();
    LHAnimationProperty* track = it != kinds.end() ? it->second() : new LHAnimationProperty();
    // Autorelease comes only after a successful init, so a failed track can be deleted here
    // without the pool still pointing at it.
    if (!track->initWithDictionary(dict, animation)) {
        delete track;
        return nullptr;
    }
    track->autorelease();
    return track;
}

bool LHAnimationProperty::initWithDictionary(LHDictionary* dict, LHAnimation* animation) {
    if (!dict) return false;
    animation_ = animation;
    LHDictionary* subs = dict->dictForKey("subproperties");
    if (!subs) return true;
    eng::Node* owner = animation ? animation->engineNode() : nullptr;
    LHNodeProtocol* level = LHNodeProtocol::LHGetNodeProtocol(owner);
    if (!level) return false;
    for (const auto& item : subs->entries()) {
        LHDictionary* value = item.second.asDictionary();
        if (!value) continue;
        eng::Node* node = level->getChildNodeWithUUID(item.first);
        if (!node || !dynamic_cast<LHNodeAnimationProtocol*>(node)) {
            report(("no animatable node with uuid \"" + item.first + "\" below it; that track is skipped").c_str());
            continue;
        }
        // The factory hands back an autoreleased track; this reference holds it until the list
        // below takes it, and drops it if its init fails.
        eng::RefPtr<LHAnimationProperty> sub = newSubpropertyForNode(node);
        if (!sub) continue;
        // Parent and node are set before the init because targetNode reads subpropertyNode_;
        // without it, reports and frame checks would use the animation's node.
        sub->parentProperty_ = this;
        sub->subpropertyNode_ = node;
        if (!sub->initWithDictionary(value, animation)) continue;
        subproperties_.emplace_back(item.first, sub);
    }
    return true;
}

LHAnimationProperty* LHAnimationProperty::newSubpropertyForNode(eng::Node*) {
    std::printf("SUBCLASSERS NEED TO IMPLEMENT newSubpropertyForNode\n");
    return nullptr;
}

void LHAnimationProperty::applyFrames(eng::Node*, LHFrame*, LHFrame*, float) {}

void LHAnimationProperty::addKeyFrame(LHFrame* frame) {
    if (!frame) return;
    // Compares pointers, not frame numbers, so two separate frames with the same number are both
    // kept.
    for (const auto& f : keyFrames_) {
        if (f.get() == frame) return;
    }
    keyFrames_.emplace_back(frame);
}

std::vector<LHAnimationProperty*> LHAnimationProperty::allSubproperties() const {
    std::vector<LHAnimationProperty*> all;
    all.reserve(subproperties_.size());
    for (const auto& s : subproperties_) all.push_back(s.second.get());
    return all;
}

LHAnimationProperty* LHAnimationProperty::subpropertyForUUID(const std::string& uuid) const {
    for (const auto& s : subproperties_) {
        if (s.first == uuid) return s.second.get();
    }
    return nullptr;
}

bool LHAnimationProperty::frameHasValueFor(LHFrame*, const std::string&) const { return true; }

eng::Node* LHAnimationProperty::targetNode() const {
    if (subpropertyNode_) return subpropertyNode_.get();
    return animation_ ? animation_->engineNode() : nullptr;
}

std::vector<eng::Node*> LHAnimationProperty::animatedDescendants(eng::Node* node) const {
    std::vector<eng::Node*> found;
    if (!node) return found;
    // Depth-first, without recursion (levels can be deep).
    std::vector<eng::Node*> stack(node->getChildren().rbegin(), node->getChildren().rend());
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(n);
        // A node that is not a level node ends its branch: nothing beneath it is visited.
        if (!p) continue;
        // A subproperty takes out its node alone; the children are still pushed and judged by
        // their own uuids.
        if (!subpropertyForUUID(p->getUuid())) found.push_back(n);
        // Pushed in reverse so that the first child is popped first: for children A and B, with A1
        // under A, the result is A, A1, B.
        stack.insert(stack.end(), n->getChildren().rbegin(), n->getChildren().rend());
    }
    return found;
}

void LHAnimationProperty::report(const char* what) const {
    eng::Node* node = targetNode();
    LHUtils::printMessage("\nERROR: Animation \"%s\" of \"%s\": %s.\n", animation_ ? animation_->name().c_str() : "",
                          node ? node->getName().c_str() : "", what);
}

void LHAnimationProperty::readFrameList(LHDictionary* dict, const std::function<LHFrame*(LHDictionary*)>& make) {
    LHArray* frames = dict ? dict->arrayForKey("Frames") : nullptr;
    if (!frames || frames->count() == 0) {
        report("a track has no key frames");
        return;
    }
    // addKeyFrame ignores a null from make, so keyFrames_ can end up shorter than the file's list.
    for (size_t i = 0; i < frames->count(); ++i) addKeyFrame(make(frames->dictAtIndex(i)));
    // Equal neighbours pass: 0, 10, 10, 20 is kept, while 0, 20, 10 fails at the third frame
    // because 10 < 20, and the whole list goes.
    for (size_t i = 1; i < keyFrames_.size(); ++i) {
        if (keyFrames_[i]->frameIndex() < keyFrames_[i - 1]->frameIndex()) {
            report("the key frames of a track are out of order; that track is left out");
            keyFrames_.clear();
            return;
        }
    }
    eng::Node* node = targetNode();
    LHNodeProtocol* p = LHNodeProtocol::LHGetNodeProtocol(node);
    const std::string uuid = p ? p->getUuid() : std::string();
    // Reports once, at the first frame without a value, and keeps the frames, unlike the order
    // check above.
    for (const auto& f : keyFrames_) {
        if (!frameHasValueFor(f.get(), uuid)) {
            report("a key frame has no value for the node; the node keeps its pose there");
            return;
        }
    }
}
