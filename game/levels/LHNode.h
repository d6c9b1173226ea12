// LHNode: an empty positional level node ("nodeType" "LHNode"). Its transform setters keep
// its body and its children's bodies in step; its draw visit copies the body's transform
// and advances its animation (on a fixed 1/60 s update instead in the race, scene tag 673).
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

class LHNode : public eng::Node, public LHNodeProtocol, public LHPhysicsProtocol {
public:
    // Autoreleased, or null when the node must not load (see initWithDictionary).
    static LHNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // An empty node named name (autoreleased).
    static LHNode* createWithName(const std::string& name);

    virtual bool initWithName(const std::string& name);
    // Fails for "PoliceH" while the plain setting "isPoliceOn" is true.
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isNode() const override { return true; }
    // Engine transform only, body untouched (the physics sync uses these).
    void updatePosition(const eng::Vec2& p) override { eng::Node::setPosition(p); }
    void updateRotation(float r) override { eng::Node::setRotation(r); }
    const char* getNodeTypeName() const override { return "LHNode"; }
    LH_PHYSICS_PROTOCOL_SEAMS

    using eng::Node::setPosition;
    using eng::Node::setScale;
    void setPosition(const eng::Vec2& position) override;
    void setRotation(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float sx, float sy) override;
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;

protected:
    LHNode() = default;

private:
    bool multiplayerUpdate_ = false;
};
