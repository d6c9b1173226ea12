/*
 * Advances the level's physics in sub-steps and hands the resulting contacts to the scene. Each
 * sub-step runs the attached forces, steps the world, carries out the waiting destructions and
 * then delivers the queued contacts. Collision handling fills the queues during the world step,
 * and afterStep empties them once the world is unlocked. Forces and hooks may change the lists
 * being walked, so applyingForces_ and dispatching_ make removals blank entries instead of
 * shifting them.
 */
#include "game/levels/physics/LHGameWorldPhysics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/Node.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHBox2dCollisionHandling.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHStepForce.h"

LHGameWorldPhysics::LHGameWorldPhysics(LHGameWorldNode* node) : node_(node) {}

LHGameWorldPhysics::~LHGameWorldPhysics() {
    // Forces are not owned and may live longer, so their back pointer is cleared.
    for (LHStepForce* f : stepForces_) {
        if (f) f->physics_ = nullptr;
    }
    stepForces_.clear();
    beginCount_ = endCount_ = 0;
    // Goes before the world, because its destructor still calls the world to detach the listener.
    collisions_.reset();
    world_.reset();
    boundaries_.clear();
}

LHScene* LHGameWorldPhysics::scene() const {
    LHScene* s = LHNodeProtocol::sceneOfNode(node_);
    if (world_) world_->setScene(s);
    return s;
}

LHBox2dWorld* LHGameWorldPhysics::getBox2dWorld() {
    if (!world_) {
        world_ = std::make_unique<LHBox2dWorld>(gravity_, LHNodeProtocol::sceneOfNode(node_), this);
        collisions_ = std::make_unique<LHBox2dCollisionHandling>(this, world_.get());
    }
    return world_.get();
}

void LHGameWorldPhysics::setGravity(const b2Vec2& g) {
    // A NaN or infinite component leaves the previous gravity in force.
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    gravity_ = g;
    if (world_) world_->SetGravity(g);
}

namespace {

// The next sub-step taken out of remaining; a rest below the minimum joins it.
float nextSubStep(float& remaining, float fixedStep, float minimumStep) {
    // With 0.043 s remaining, a fixed step of 0.02 and a minimum of 0.005, the first call returns
    // 0.02. The second would leave 0.003, below the minimum, so it returns 0.023 and the frame is
    // used up.
    float h = fixedStep < remaining ? fixedStep : remaining;
    if (!(h >= 0.0f)) h = 0.0f;  // a negative or NaN fixed step never runs time backwards
    remaining -= h;
    if (remaining < minimumStep) {
        h += remaining;
        remaining = 0.0f;
    }
    return h;
}

}  // namespace

std::vector<float> LHGameWorldPhysics::subSteps(float dt, float fixedStep, float minimumStep, int maxSteps) {
    std::vector<float> steps;
    if (!std::isfinite(dt)) return steps;
    float remaining = dt;
    // This loop must match the one in step(). The count limit also ends it when a step of 0 leaves
    // remaining unchanged.
    for (int count = 0; remaining > 0.0f && count < maxSteps; ++count) {
        steps.push_back(nextSubStep(remaining, fixedStep, minimumStep));
    }
    return steps;
}

void LHGameWorldPhysics::step(float dt) {
    if (!world_ || !node_) return;
    stepScene_ = scene();
    float remaining = dt;
    int count = 0;
    const float fixed = node_->getFixedTimeStep();
    const float minimum = node_->getMinimumTimeStep();
    const int maxSteps = node_->getMaxSteps();
    if (!std::isfinite(remaining)) return;
    // Time beyond maxSteps is dropped, not carried over: 0.1 s at a fixed step of 0.02 with 3
    // steps simulates 0.06 s.
    while (remaining > 0.0f && count < maxSteps) {
        ++count;
        const float h = nextSubStep(remaining, fixed, minimum);
        applyStepForces(h);
        world_->Step(h, node_->getVelocityIterations(), node_->getPositionIterations());
        // Needs the unlocked world, and runs before the hooks so that they no longer meet bodies
        // or joints condemned during the step.
        world_->flushDeferred();
        afterStep(h);
    }
    // Also reached when no sub-step ran, so forces applied before a frame with dt 0 do not carry
    // over.
    world_->ClearForces();
    stepScene_ = nullptr;
}

void LHGameWorldPhysics::addStepForce(LHStepForce* force) {
    if (!force || force->physics_ == this) return;
    // Leaves the former owner first, so a force is listed in one physics at a time.
    if (force->physics_) force->physics_->removeStepForce(force);
    force->physics_ = this;
    stepForces_.push_back(force);
}

void LHGameWorldPhysics::removeStepForce(LHStepForce* force) {
    if (!force || force->physics_ != this) return;
    force->physics_ = nullptr;
    auto it = std::find(stepForces_.begin(), stepForces_.end(), force);
    if (it == stepForces_.end()) return;
    // Erasing would shift the entries under applyStepForces. If A removes B from A, B, C, B's slot
    // turns null, C still runs at index 2, and the list is compacted afterwards.
    if (applyingForces_) {
        *it = nullptr;
    } else {
        stepForces_.erase(it);
    }
}

void LHGameWorldPhysics::applyStepForces(float h) {
    if (!world_ || applyingForces_) return;
    applyingForces_ = true;
    // Forces attached meanwhile wait for the next sub-step.
    const size_t count = stepForces_.size();
    // Goes by index because a force that attaches another may make the vector reallocate.
    for (size_t i = 0; i < count; ++i) {
        if (LHStepForce* f = stepForces_[i]) f->applyStepForces(world_.get(), h);
    }
    applyingForces_ = false;
    stepForces_.erase(std::remove(stepForces_.begin(), stepForces_.end(), nullptr), stepForces_.end());
}

void LHGameWorldPhysics::schedulePreSolveContact(LHContactInfo& info) {
    // Not queued: the contact is still live here, and disabling it only matters before the solver
    // runs.
    if (LHScene* s = stepScene_ ? stepScene_ : scene()) s->preSolveContact(&info);
}

namespace {

LHContactInfo& slot(std::vector<LHContactInfo>& queue, size_t& count) {
    // Grows only when the spare records are used up. A reused one still holds old data, so the
    // caller must overwrite all of it.
    if (count == queue.size()) queue.emplace_back();
    return queue[count++];
}

// Reads the nodes through raw pointers, so a node has to go through
// removeScheduledContactsWithNode before it is deleted.
bool live(const LHContactInfo& i) { return i.nodeA && i.nodeB && i.nodeA->getParent() && i.nodeB->getParent(); }

}  // namespace

void LHGameWorldPhysics::scheduleDidBeginContact(const LHContactInfo& info, bool isBegin) {
    LHContactInfo& s = slot(begin_, beginCount_);
    s = info;
    s.isBegin = isBegin;
}

void LHGameWorldPhysics::scheduleDidEndContact(const LHContactInfo& info) { slot(end_, endCount_) = info; }

void LHGameWorldPhysics::removeScheduledContactsWithNode(eng::Node* node) {
    if (!node) return;
    auto names = [node](const LHContactInfo& i) { return i.nodeA == node || i.nodeB == node; };
    for (auto queue : {std::make_pair(&begin_, &beginCount_), std::make_pair(&end_, &endCount_)}) {
        std::vector<LHContactInfo>& q = *queue.first;
        size_t& count = *queue.second;
        if (dispatching_) {
            // The queue is being walked: blank the records, the walk skips them.
            for (size_t i = 0; i < count; ++i) {
                if (names(q[i])) q[i].nodeA = q[i].nodeB = nullptr;
            }
            continue;
        }
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            if (names(q[i])) continue;
            // Swapping keeps the order and moves dropped records, with their string storage, to
            // the spare end. Dropping A from A, B, C gives B, C, A with a count of 2.
            if (i != kept) std::swap(q[kept], q[i]);
            ++kept;
        }
        count = kept;
    }
}

void LHGameWorldPhysics::afterStep(float dt) {
    (void)dt;
    if (beginCount_ == 0 && endCount_ == 0) return;
    LHScene* s = stepScene_ ? stepScene_ : scene();
    if (!s) {
        beginCount_ = endCount_ = 0;
        return;
    }
    // Holds the scene for the whole delivery, in case a hook releases it.
    eng::RefPtr<LHScene> keep(s);
    dispatching_ = true;
    // Each record is swapped into dispatch_ for its hooks (the queue keeps its nodes for
    // the checks); the contact may be gone by now, so the hooks never see it.
    auto deliver = [&](std::vector<LHContactInfo>& q, size_t k) {
        std::swap(dispatch_, q[k]);
        q[k].nodeA = dispatch_.nodeA;
        q[k].nodeB = dispatch_.nodeB;
        dispatch_.contact = nullptr;
    };
    // Begins are delivered before ends, so a contact that starts and stops within one sub-step is
    // reported in that order.
    for (size_t k = 0; k < beginCount_; ++k) {
        if (!live(begin_[k])) continue;
        deliver(begin_, k);
        s->didBeginContact(&dispatch_);
        // The first hook may have removed a node, which blanks the queued record but not
        // dispatch_; the queue is therefore what gets checked before the second hook.
        if (!live(begin_[k])) continue;
        s->didBeginContactBetweenNodes(dispatch_.nodeA, dispatch_.nodeB, dispatch_.contactPoint, dispatch_.impulse);
    }
    beginCount_ = 0;
    for (size_t k = 0; k < endCount_; ++k) {
        if (!live(end_[k])) continue;
        deliver(end_, k);
        s->didEndContact(&dispatch_);
        if (!live(end_[k])) continue;
        s->didEndContactBetweenNodes(dispatch_.nodeA, dispatch_.nodeB);
    }
    endCount_ = 0;
    dispatching_ = false;
}

void LHGameWorldPhysics::addBoundaryShape(LHBodyShape* shape) {
    if (shape) boundaries_.emplace_back(shape);
}
