// LHParallax: a parallax node ("nodeType" "LHParallax"): once a frame, in its draw pass, its
// layers move by their share of how far the followed node (usually the level camera: then
// the screen centre in the game world) has moved since it was first seen. The game world's
// zoom does not change the offsets.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/nodes/LHFollowedNode.h"

class LHParallax : public eng::Node, public LHNodeProtocol, public LHNodeAnimationProtocol {
public:
    static LHParallax* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isParallax() const override { return true; }
    const char* getNodeTypeName() const override { return "LHParallax"; }

    // As the camera's: a pending "followedNodeUUID" is looked up in the game world.
    eng::Node* followedNode();
    void followNode(eng::Node* node);

    void transformLayerPositions();
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    LHParallax() = default;

private:
    LHFollowedNode followed_;
    eng::Vec2 previousPosition_;
    eng::Vec2 startPosition_;
};
