// A real run's frame against its physical floor: the scripted run of RunSession (3,000
// frames, the null backend: update, physics, visit and batching, no GL) and the same Box2D
// world stepped bare in this process. Every 100 frames the run's world is copied body by
// body, fixture by fixture and joint by joint into a plain b2World, which is then stepped
// the run's sub-steps for the next 100 frames. Prints mean, p99 and worst frame, the worst
// after the first (terrain pieces streaming in), frames per second, and the ratio of the
// mean run frame to the mean bare frame. Aims: ratio at most 3, at least 4,000 frames per
// second, no frame after the first above 8 ms.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "bench/RunSession.h"
#include "engine/scene/Director.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHGameWorldPhysics.h"

namespace {

// Serves both as the distance between copies and as the number of bare frames each copy is
// stepped, so the two sides cover the same stretch of play. A run of 3,000 frames with a world at
// every hundredth frame gives 30 copies and 3,000 bare frames.
constexpr long long kSnapshotEvery = 100;

// One frozen moment of the run, with what is needed to step it later without the game. It owns its
// b2World, so it can be moved but not copied, and copyWorld replaces the default iteration counts.
struct Snapshot {
    std::unique_ptr<b2World> world;
    std::vector<float> subSteps;
    int velocityIterations = 8, positionIterations = 8;
    int bodies = 0, fixtures = 0, joints = 0, jointsSkipped = 0;
};

// The joint's def with its bodies swapped for the copies; false for kinds left out.
bool copyJoint(b2World& to, b2Joint* j, b2Body* a, b2Body* b) {
    // Fills the fields shared by the joint kinds and creates the joint. The def comes in by
    // reference, so CreateJoint still sees the derived def and its type. It returns null, counted
    // here as not copied, when the world is locked.
    auto base = [&](b2JointDef& d) {
        d.bodyA = a;
        d.bodyB = b;
        d.collideConnected = j->GetCollideConnected();
        return to.CreateJoint(&d) != nullptr;
    };
    switch (j->GetType()) {
        case e_revoluteJoint: {
            auto* s = static_cast<b2RevoluteJoint*>(j);
            b2RevoluteJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            // Taken from the joint, not worked out from the bodies' present angles: those may have
            // turned since the joint was made, and the limits below are measured from this
            // reference.
            d.referenceAngle = s->GetReferenceAngle();
            d.enableLimit = s->IsLimitEnabled();
            d.lowerAngle = s->GetLowerLimit();
            d.upperAngle = s->GetUpperLimit();
            d.enableMotor = s->IsMotorEnabled();
            d.motorSpeed = s->GetMotorSpeed();
            d.maxMotorTorque = s->GetMaxMotorTorque();
            return base(d);
        }
        case e_weldJoint: {
            auto* s = static_cast<b2WeldJoint*>(j);
            b2WeldJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            d.referenceAngle = s->GetReferenceAngle();
            d.stiffness = s->GetStiffness();
            d.damping = s->GetDamping();
            return base(d);
        }
        case e_distanceJoint: {
            auto* s = static_cast<b2DistanceJoint*>(j);
            b2DistanceJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            d.length = s->GetLength();
            d.minLength = s->GetMinLength();
            d.maxLength = s->GetMaxLength();
            d.stiffness = s->GetStiffness();
            d.damping = s->GetDamping();
            return base(d);
        }
        case e_frictionJoint: {
            auto* s = static_cast<b2FrictionJoint*>(j);
            b2FrictionJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            d.maxForce = s->GetMaxForce();
            d.maxTorque = s->GetMaxTorque();
            return base(d);
        }
        case e_prismaticJoint: {
            auto* s = static_cast<b2PrismaticJoint*>(j);
            b2PrismaticJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            d.localAxisA = s->GetLocalAxisA();
            d.referenceAngle = s->GetReferenceAngle();
            d.enableLimit = s->IsLimitEnabled();
            d.lowerTranslation = s->GetLowerLimit();
            d.upperTranslation = s->GetUpperLimit();
            d.enableMotor = s->IsMotorEnabled();
            d.motorSpeed = s->GetMotorSpeed();
            d.maxMotorForce = s->GetMaxMotorForce();
            return base(d);
        }
        case e_wheelJoint: {
            auto* s = static_cast<b2WheelJoint*>(j);
            b2WheelJointDef d;
            d.localAnchorA = s->GetLocalAnchorA();
            d.localAnchorB = s->GetLocalAnchorB();
            d.localAxisA = s->GetLocalAxisA();
            d.enableMotor = s->IsMotorEnabled();
            d.motorSpeed = s->GetMotorSpeed();
            d.maxMotorTorque = s->GetMaxMotorTorque();
            d.stiffness = s->GetStiffness();
            d.damping = s->GetDamping();
            return base(d);
        }
        // Kinds without a case, such as gear and mouse joints, end here and are counted by the
        // caller as skipped.
        default: return false;
    }
}

// Rebuilds the world in three passes: settings, then bodies with their fixtures, then joints.
// Contacts and solver impulses are not carried over, so a copy finds its contacts anew in its
// first step.
Snapshot copyWorld(const LHGameWorldNode& node, b2World& from) {
    Snapshot out;
    out.world = std::make_unique<b2World>(from.GetGravity());
    out.world->SetAllowSleeping(from.GetAllowSleeping());
    out.world->SetContinuousPhysics(from.GetContinuousPhysics());
    out.world->SetWarmStarting(from.GetWarmStarting());
    out.world->SetSubStepping(from.GetSubStepping());
    std::vector<std::pair<b2Body*, b2Body*>> map;
    // Box2D puts new bodies, fixtures and joints at the head of their lists, so walking the source
    // from its head leaves the copy's lists in reverse order.
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef d;
        d.type = b->GetType();
        d.position = b->GetPosition();
        d.angle = b->GetAngle();
        d.linearVelocity = b->GetLinearVelocity();
        d.angularVelocity = b->GetAngularVelocity();
        d.linearDamping = b->GetLinearDamping();
        d.angularDamping = b->GetAngularDamping();
        d.allowSleep = b->IsSleepingAllowed();
        // Bodies asleep in the run start asleep in the copy; waking them all would make the bare
        // world do work the run did not have.
        d.awake = b->IsAwake();
        d.fixedRotation = b->IsFixedRotation();
        d.bullet = b->IsBullet();
        d.enabled = b->IsEnabled();
        d.gravityScale = b->GetGravityScale();
        b2Body* copy = out.world->CreateBody(&d);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            // CreateFixture clones the shape, so this borrowed pointer is only needed for the call
            // and the copy can outlive the run's world.
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
            ++out.fixtures;
        }
        // Must follow the fixtures: adding one with a density recomputes the body's mass from its
        // shapes, which would overwrite a mass the game had set by hand.
        b2MassData mass;
        b->GetMassData(&mass);
        if (d.type == b2_dynamicBody) copy->SetMassData(&mass);
        map.emplace_back(b, copy);
        ++out.bodies;
    }
    auto copyOf = [&](b2Body* b) {
        for (auto& m : map)
            if (m.first == b) return m.second;
        return static_cast<b2Body*>(nullptr);
    };
    // Joints need both ends to exist, so they wait until the map holds every body.
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
        if (copyJoint(*out.world, j, copyOf(j->GetBodyA()), copyOf(j->GetBodyB())))
            ++out.joints;
        else
            ++out.jointsSkipped;
    }
    // The slices for one 60 Hz frame under the node's settings at this moment; the same list is
    // replayed for each bare frame of this copy.
    out.subSteps = LHGameWorldPhysics::subSteps(1.0f / 60.0f, node.getFixedTimeStep(), node.getMinimumTimeStep(),
                                                node.getMaxSteps());
    out.velocityIterations = node.getVelocityIterations();
    out.positionIterations = node.getPositionIterations();
    return out;
}

// Gives null when no scene is running, or when the scene or its world node is of another type; the
// caller then takes no copy for that frame.
LHGameWorldNode* runWorldNode() {
    auto* scene = dynamic_cast<LHScene*>(eng::Director::getInstance()->getRunningScene());
    return scene ? dynamic_cast<LHGameWorldNode*>(scene->getGameWorldNode()) : nullptr;
}

}  // namespace

int main() {
    std::printf("run_frame: %lld frames of the scripted run (bench/run.input, seed 7, missionL=5), null backend\n",
                RunSession::kFrames);
    std::vector<Snapshot> snapshots;
    FrameTimes afterFirst;
    long long over8 = 0;
    double firstFrame = 0.0, launch = 0.0;
    FrameTimes run;
    const bool ok = RunSession::play(
        {"--no-gl"},
        [&](RunSession& session) {
            // The callback writes to main's locals by reference, so they are declared before play
            // and outlive it. The frame's time is already measured when it is called, so copying
            // the world is not counted in that frame.
            session.onFrame = [&](long long frame, double seconds) {
                if (frame == 0) firstFrame = seconds;
                else afterFirst.add(seconds);
                if (frame > 0 && seconds > 0.008) ++over8;
                if (frame % kSnapshotEvery != 0) return;
                LHGameWorldNode* node = runWorldNode();
                if (node && node->getBox2dWorld()) snapshots.push_back(copyWorld(*node, *node->getBox2dWorld()));
            };
        },
        [&](const RunSession& session) {
            run = session.frameTimes();
            launch = session.launchSeconds();
        });
    if (!ok) return 1;
    // Also guards the report below, which reads the first snapshot and divides by the mean bare
    // frame.
    if (snapshots.empty()) {
        std::fprintf(stderr, "no physics world in the run\n");
        return 1;
    }

    // The floor: each copy stepped the frames until the next copy.
    using Clock = std::chrono::steady_clock;
    FrameTimes bare;
    int bodies = 0, fixtures = 0, joints = 0, skipped = 0;
    for (Snapshot& s : snapshots) {
        // These are peaks over the copies, not sums, and each may come from a different copy.
        bodies = std::max(bodies, s.bodies);
        fixtures = std::max(fixtures, s.fixtures);
        joints = std::max(joints, s.joints);
        skipped = std::max(skipped, s.jointsSkipped);
        for (long long f = 0; f < kSnapshotEvery; ++f) {
            // A sample covers a whole frame, not one Step: with two sub-steps it times both calls
            // together, to match a frame of the run.
            const Clock::time_point start = Clock::now();
            for (float h : s.subSteps) s.world->Step(h, s.velocityIterations, s.positionIterations);
            s.world->ClearForces();
            bare.add(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    const double ms = 1e3;
    std::printf("first load (launch %.1f ms + frame 0 %.1f ms): %.1f ms\n", launch * ms, firstFrame * ms,
                (launch + firstFrame) * ms);
    std::printf("frame: mean %.4f ms, p99 %.3f ms, worst %.3f ms (frame %lld)\n", run.meanSeconds() * ms,
                run.percentileSeconds(0.99) * ms, run.worstSeconds() * ms, run.worstIndex());
    // afterFirst starts at frame 1, so its index is one behind the run's: entry 41 is frame 42.
    std::printf("after frame 0: mean %.4f ms, p99 %.3f ms, worst %.3f ms (frame %lld), %lld frames above 8 ms\n",
                afterFirst.meanSeconds() * ms, afterFirst.percentileSeconds(0.99) * ms, afterFirst.worstSeconds() * ms,
                afterFirst.worstIndex() + 1, over8);
    std::printf("frames per second (mean frame): %.0f\n", 1.0 / run.meanSeconds());
    std::printf("bare Box2D (up to %d bodies, %d fixtures, %d joints, %d not copied; %zu sub-steps): mean %.4f ms, p99 %.3f ms\n",
                bodies, fixtures, joints, skipped, snapshots.front().subSteps.size(), bare.meanSeconds() * ms,
                bare.percentileSeconds(0.99) * ms);
    // Frame 0 is left out so that loading does not weigh on the ratio: 0.15 ms against 0.05 ms
    // prints 3.00.
    std::printf("ratio run frame / bare Box2D frame (after frame 0): %.2f (aim: at most 3)\n",
                afterFirst.meanSeconds() / bare.meanSeconds());
    // The aims are only printed; missing one does not change the exit code.
    return 0;
}
