// LHBoneConnection: a sprite moved by a bone: where it sits in the bone's space and how far
// its world angle is turned from the bone's. The sprite is found by name under the root
// bone's bone-nodes container the first time the bone moves it; its offsets are then taken
// from where it stands (replacing the file's).
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class LHBone;
class LHDictionary;

class LHBoneConnection : public eng::Ref {
public:
    static LHBoneConnection* createWithDictionary(LHDictionary* dict, LHBone* bone);
    // Reads "angleDelta", "positionDelta" and "nodeName"; always succeeds.
    bool intWithDictionary(LHDictionary* dict, LHBone* bone);

    LHBone* bone() const { return bone_; }
    float angleDelta() const { return angleDelta_; }
    const eng::Vec2& positionDelta() const { return positionDelta_; }
    const std::string& nodeName() const { return nodeName_; }
    // The connected sprite, looked up on the first call that can find it (null until then).
    eng::Node* connectedNode();

private:
    LHBone* bone_ = nullptr;  // the owner
    float angleDelta_ = 0;    // degrees
    eng::Vec2 positionDelta_;
    std::string nodeName_;
    eng::RefPtr<eng::Node> node_;
};
