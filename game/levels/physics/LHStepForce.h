// LHStepForce: a node that pushes bodies of its game world once before every physics
// sub-step (water, gravity areas), so that the push follows simulated time, not the
// frame rate. The node attaches itself to its world's physics while it is in a running
// scene; the physics and the node forget each other whichever goes first.
#pragma once

class LHBox2dWorld;
class LHGameWorldPhysics;
namespace eng {
class Node;
}

class LHStepForce {
public:
    LHStepForce() = default;
    virtual ~LHStepForce();
    LHStepForce(const LHStepForce&) = delete;
    LHStepForce& operator=(const LHStepForce&) = delete;

    // Forces and impulses for a sub-step of h seconds; the world is not locked.
    virtual void applyStepForces(LHBox2dWorld* world, float h) = 0;

    // Attaches to the physics of node's scene's game world (made on first use); detaches
    // from any other first. False when the scene has no game world node.
    bool attachToPhysicsOf(eng::Node* node);
    void detachFromPhysics();
    LHGameWorldPhysics* getAttachedPhysics() const { return physics_; }

private:
    friend class LHGameWorldPhysics;
    LHGameWorldPhysics* physics_ = nullptr;
};
