// LHTransformOverrides<Base>: what LHNode, LHSprite and LHAsset share over their engine base
// (eng::Node or eng::Sprite). Its transform setters move the node's body to match, then set
// each direct child's value again so that children with bodies follow. Body and animation
// are synced on each draw visit, or on a fixed 1/60 s update instead while the node is in
// the race (scene tag 673); assets pass fixedStepInRace false and sync on every visit.
#pragma once

#include <cstdint>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

template <class Base>
class LHTransformOverrides : public Base, public LHNodeProtocol, public LHNodeAnimationProtocol, public LHPhysicsProtocol {
public:
    // Engine transform only, body untouched (the physics sync uses these).
    void updatePosition(const eng::Vec2& p) override { eng::Node::setPosition(p); }
    void updateRotation(float r) override { eng::Node::setRotation(r); }
    LH_PHYSICS_PROTOCOL_SEAMS

    using Base::setPosition;
    using Base::setScale;
    void setPosition(const eng::Vec2& position) override {
        eng::Node::setPosition(position);
        updatePhysicsTransform();
        for (eng::Node* child : this->getChildren()) child->setPosition(child->getPosition());
    }
    void setRotation(float degrees) override {
        eng::Node::setRotation(degrees);
        updatePhysicsTransform();
        for (eng::Node* child : this->getChildren()) child->setRotation(child->getRotation());
    }
    void setScaleX(float s) override {
        eng::Node::setScale(s, this->getScaleY());
        afterScale(true, false);
    }
    void setScaleY(float s) override {
        eng::Node::setScale(this->getScaleX(), s);
        afterScale(false, true);
    }
    void setScale(float sx, float sy) override {
        eng::Node::setScale(sx, sy);
        afterScale(true, false);
    }

    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override {
        // Every level node of a scene passes here each frame; most have neither a body nor
        // a playing animation, so both tests are inline.
        if (!fixedStep_) {
            LHPhysicsProtocol::visitPhysicsProtocol();
            if (getActiveAnimation()) visitActiveAnimation(eng::Director::getInstance()->getDeltaTime());
        }
        Base::visit(renderer, parentTransform, parentFlags);
    }
    void onEnter() override {
        Base::onEnter();
        eng::Scene* scene = this->getScene();
        fixedStep_ = fixedStepInRace_ && scene && scene->getTag() == kRaceSceneTag;
        if (fixedStep_) this->schedule([this](float dt) { syncBodyAndAnimation(dt); }, kRaceStep, kFixedUpdateKey);
    }
    void onExit() override {
        if (fixedStep_) this->unschedule(kFixedUpdateKey);
        Base::onExit();
    }

protected:
    explicit LHTransformOverrides(bool fixedStepInRace = true) : fixedStepInRace_(fixedStepInRace) {}

private:
    static constexpr int kRaceSceneTag = 673;
    static constexpr float kRaceStep = 0.016666668f;
    static constexpr const char* kFixedUpdateKey = "LHTransformOverrides.fixedUpdate";

    // x: re-applies each child's x scale; y: its y scale.
    void afterScale(bool x, bool y) {
        updatePhysicsScale();
        for (eng::Node* child : this->getChildren()) {
            if (x) child->setScaleX(child->getScaleX());
            if (y) child->setScaleY(child->getScaleY());
        }
    }
    void syncBodyAndAnimation(float dt) {
        visitPhysicsProtocol();
        visitActiveAnimation(dt);
    }

    const bool fixedStepInRace_;
    bool fixedStep_ = false;
};
