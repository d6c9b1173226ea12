// LHGameWorldNode: the root layer of everything that moves in the physics world. It keeps
// the world's step settings (seconds, counts); the physics code owns the world and the
// pending contact records and fills step(). Position and uniform scale changes are ignored
// while its scene is loading.
#pragma once

#include <memory>

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

class LHBox2dWorld;
class LHGameWorldPhysics;

class LHGameWorldNode : public eng::Node, public LHNodeProtocol {
public:
    static LHGameWorldNode* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    ~LHGameWorldNode() override;

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isGameWorldNode() const override { return true; }
    virtual bool getisMP() const { return isMP_; }
    virtual void setisMP(bool mp) { isMP_ = mp; }
    const char* getNodeTypeName() const override { return "LHGameWorldNode"; }

    // One world step of dt seconds (fixed sub-steps); the physics code provides it.
    virtual void step(float dt);
    // The world, its contacts and stepping (game/levels/physics/LHGameWorldPhysics).
    LHGameWorldPhysics& getPhysics();
    // Made on first use.
    LHBox2dWorld* getBox2dWorld();

    float getFixedTimeStep() const { return fixedTimeStep_; }
    void setFixedTimeStep(float t) { fixedTimeStep_ = t; }
    float getMinimumTimeStep() const { return minimumTimeStep_; }
    void setMinimumTimeStep(float t) { minimumTimeStep_ = t; }
    int getVelocityIterations() const { return velocityIterations_; }
    void setVelocityIterations(int n) { velocityIterations_ = n; }
    int getPositionIterations() const { return positionIterations_; }
    void setPositionIterations(int n) { positionIterations_ = n; }
    int getMaxSteps() const { return maxSteps_; }
    void setMaxSteps(int n) { maxSteps_ = n; }

    using eng::Node::setPosition;
    using eng::Node::setScale;
    void setPosition(const eng::Vec2& position) override;
    void setScale(float scale) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    LHGameWorldNode() = default;

private:
    bool sceneIsLoading() const;

    float fixedTimeStep_ = 0.008333334f;
    float minimumTimeStep_ = 0.0016666667f;
    int velocityIterations_ = 8;
    int positionIterations_ = 8;
    int maxSteps_ = 2;
    bool isMP_ = false;
    bool fixedStep_ = false;
    // Declared last: deleted after the destructor has removed the children.
    std::unique_ptr<LHGameWorldPhysics> physics_;
};
