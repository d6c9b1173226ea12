// LHBox2dWorld: the Box2D world of one level, owned by its game world node
// (LHGameWorldPhysics). It knows its scene, and it is the one place that destroys bodies
// and joints, so that nothing is destroyed while the world is locked in a step (those
// wait until the step is over) and no gear joint outlives a joint it couples.
#pragma once

#include <vector>

#include <box2d/box2d.h>

class LHGameWorldPhysics;
class LHScene;

class LHBox2dWorld : public b2World, public b2DestructionListener {
public:
    LHBox2dWorld(const b2Vec2& gravity, LHScene* scene, LHGameWorldPhysics* owner);
    // Tells every node that still holds a body or joint of this world that it is gone.
    ~LHBox2dWorld() override;
    LHBox2dWorld(const LHBox2dWorld&) = delete;
    LHBox2dWorld& operator=(const LHBox2dWorld&) = delete;

    LHScene* getScene() const { return scene_; }
    void setScene(LHScene* scene) { scene_ = scene; }
    LHGameWorldPhysics* getOwner() const { return owner_; }

    // Destroys now, or right after the current step when the world is locked. The gear
    // joints that couple an affected joint go first; their nodes are told.
    void destroyBodySafely(b2Body* body);
    void destroyJointSafely(b2Joint* joint);
    // Runs the destructions that waited for the end of a step.
    void flushDeferred();
    bool hasDeferred() const { return !deferredBodies_.empty() || !deferredJoints_.empty(); }

    // b2DestructionListener: joints that Box2D removes with their body.
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override { (void)fixture; }

private:
    void destroyGearsCoupling(b2Joint* joint);
    void destroyJointNow(b2Joint* joint);
    static void tellJointNodeGone(b2Joint* joint);

    LHScene* scene_;
    LHGameWorldPhysics* owner_;
    std::vector<b2Body*> deferredBodies_;
    std::vector<b2Joint*> deferredJoints_;
};
