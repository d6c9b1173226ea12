// LHBone: a bone of a level skeleton ("nodeType" "LHBone"). Bones form a tree; whenever one
// turns or moves, the sprites it is connected to are turned with it about its position and
// kept at their offset in its space, and so on down the tree. A root-bone animation poses
// the whole tree. Angles in degrees.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"

class LHBoneConnection;
class LHBoneNodes;

class LHBone : public eng::Node, public LHNodeProtocol, public LHNodeAnimationProtocol {
public:
    static LHBone* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isBone() const override { return true; }
    const char* getNodeTypeName() const override { return "LHBone"; }

    // No parent, or a parent that is not a bone.
    bool isRoot() const;
    LHBone* getRootBone();
    // The first bone-nodes container below the root bone (depth-first), or null.
    LHBoneNodes* getRootBoneNodes();
    // This bone and every bone below it, depth-first.
    std::vector<LHBone*> getBoneTree();

    float getMaxAngle() const { return maxAngle_; }
    float getMinAngle() const { return minAngle_; }
    // Animations turn a rigid bone but never move it.
    bool isRigid() const { return rigid_; }
    const std::vector<eng::RefPtr<LHBoneConnection>>& getConnections() const { return connections_; }

    // Moves the connected sprites of this bone and of every bone below it.
    void transformConnectedSprites();

    using eng::Node::setPosition;
    void setPosition(const eng::Vec2& p) override;
    void setRotation(float degrees) override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    LHBone() = default;

private:
    float maxAngle_ = 0;
    float minAngle_ = 0;
    bool rigid_ = false;
    std::vector<eng::RefPtr<LHBoneConnection>> connections_;
};
