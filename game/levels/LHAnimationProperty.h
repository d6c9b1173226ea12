// LHAnimationProperty: one track of an animation: its key frames (in file order, expected
// ascending by frame number) and, for the tracks that drive a node's descendants, the
// subproperties that animate single descendants on their own. The kinds of track are
// subclasses made by "type"; an unknown type is this plain class, which holds no frames
// and does nothing.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/levels/LHFrame.h"

class LHAnimation;
class LHDictionary;

class LHAnimationProperty : public eng::Ref {
public:
    // The track of the dictionary's "type" (autoreleased), or null when its init fails.
    static LHAnimationProperty* createWithDictionary(LHDictionary* dict, LHAnimation* animation);

    // Fails for a null dictionary, and for "subproperties" on a node that is not a level
    // node. A subproperty whose uuid names no animatable descendant is reported and skipped.
    virtual bool initWithDictionary(LHDictionary* dict, LHAnimation* animation);
    // A subproperty track for node (autoreleased), or null where the kind has none.
    virtual LHAnimationProperty* newSubpropertyForNode(eng::Node* node);
    // Poses target between the key frames previous and next (null after the last) at the
    // blend factor u in [0, 1).
    virtual void applyFrames(eng::Node* target, LHFrame* previous, LHFrame* next, float u);
    bool canHaveSubproperties() const { return false; }

    // Ignores null and frames already held.
    void addKeyFrame(LHFrame* frame);
    const std::vector<eng::RefPtr<LHFrame>>& keyFrames() const { return keyFrames_; }
    LHAnimation* animation() const { return animation_; }

    bool isSubproperty() const { return parentProperty_ != nullptr; }
    LHAnimationProperty* parentProperty() const { return parentProperty_; }
    eng::Node* subpropertyNode() const { return subpropertyNode_.get(); }
    void setSubpropertyNode(eng::Node* node) { subpropertyNode_ = node; }
    // In file order.
    std::vector<LHAnimationProperty*> allSubproperties() const;
    LHAnimationProperty* subpropertyForUUID(const std::string& uuid) const;

    LHAnimationProperty() = default;

protected:
    // Reads "Frames" with the frame class T; a list out of order is reported and dropped
    // (the node keeps its pose), as is an empty one.
    template <class T>
    void readFrames(LHDictionary* dict) {
        readFrameList(dict, [this](LHDictionary* d) -> LHFrame* { return LHFrame::createWithDictionary<T>(d, this); });
    }
    // Whether frame holds a value for the node with uuid (value tracks say; others: yes).
    virtual bool frameHasValueFor(LHFrame* frame, const std::string& uuid) const;
    // The node this track poses: its subproperty node, else the animation's node.
    eng::Node* targetNode() const;
    // The descendants of node that a children track poses: depth-first through level
    // nodes, leaving out those that have their own subproperty here.
    std::vector<eng::Node*> animatedDescendants(eng::Node* node) const;
    // "Animation "a" of "node": <what>" on the loader's output.
    void report(const char* what) const;

private:
    void readFrameList(LHDictionary* dict, const std::function<LHFrame*(LHDictionary*)>& make);

    std::vector<eng::RefPtr<LHFrame>> keyFrames_;
    LHAnimation* animation_ = nullptr;               // the owner
    LHAnimationProperty* parentProperty_ = nullptr;  // the owner, for a subproperty
    eng::RefPtr<eng::Node> subpropertyNode_;
    std::vector<std::pair<std::string, eng::RefPtr<LHAnimationProperty>>> subproperties_;
};
