// LHGameWorldPhysics: the physics half of the game world node: the Box2D world (made on
// first use), its contact handling, the contact records waiting for the end of a sub-step,
// and the fixed-step stepping. Owned by LHGameWorldNode; deleted after its children.
#pragma once

#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "game/levels/physics/LHContactInfo.h"

class LHBodyShape;
class LHBox2dCollisionHandling;
class LHBox2dWorld;
class LHGameWorldNode;
class LHScene;
class LHStepForce;

class LHGameWorldPhysics {
public:
    explicit LHGameWorldPhysics(LHGameWorldNode* node);
    ~LHGameWorldPhysics();
    LHGameWorldPhysics(const LHGameWorldPhysics&) = delete;
    LHGameWorldPhysics& operator=(const LHGameWorldPhysics&) = delete;

    // Made on the first call: gravity as set (0, 0 by default), sleeping allowed,
    // continuous collision on, contacts reported to the node's scene.
    LHBox2dWorld* getBox2dWorld();
    LHBox2dWorld* getBox2dWorldIfMade() const { return world_.get(); }
    b2Vec2 getGravity() const { return gravity_; }
    void setGravity(const b2Vec2& g);

    // Fixed sub-steps of the node's step settings; the step forces push before each and
    // contacts are delivered after each.
    void step(float dt);
    // Not owned; each is told when the physics goes first. Safe to call from a force.
    void addStepForce(LHStepForce* force);
    void removeStepForce(LHStepForce* force);
    // Runs every attached force for a sub-step of h seconds (step() calls it).
    void applyStepForces(float h);
    // The lengths of the sub-steps step(dt) takes with these settings (tests, benchmark).
    static std::vector<float> subSteps(float dt, float fixedStep, float minimumStep, int maxSteps);

    void schedulePreSolveContact(LHContactInfo& info);
    void scheduleDidBeginContact(const LHContactInfo& info, bool isBegin);
    void scheduleDidEndContact(const LHContactInfo& info);
    void removeScheduledContactsWithNode(eng::Node* node);
    void afterStep(float dt);
    size_t pendingBeginCount() const { return beginCount_; }
    size_t pendingEndCount() const { return endCount_; }

    // The boundary records, kept as long as the world.
    void addBoundaryShape(LHBodyShape* shape);
    const std::vector<eng::RefPtr<LHBodyShape>>& getBoundaryShapes() const { return boundaries_; }

private:
    LHScene* scene() const;

    LHGameWorldNode* node_;
    // The scene the reports of the current step go to (looked up once per step).
    LHScene* stepScene_ = nullptr;
    b2Vec2 gravity_{0.0f, 0.0f};
    std::unique_ptr<LHBox2dWorld> world_;
    std::unique_ptr<LHBox2dCollisionHandling> collisions_;
    // The queues: the first count records are pending; the rest are kept so that their
    // strings' storage is reused from step to step.
    std::vector<LHContactInfo> begin_;
    std::vector<LHContactInfo> end_;
    size_t beginCount_ = 0;
    size_t endCount_ = 0;
    // The record a hook is handed (swapped with the queued one).
    LHContactInfo dispatch_;
    std::vector<eng::RefPtr<LHBodyShape>> boundaries_;
    bool dispatching_ = false;
    // Removed entries are nulled while the forces run, then dropped.
    std::vector<LHStepForce*> stepForces_;
    bool applyingForces_ = false;
};
