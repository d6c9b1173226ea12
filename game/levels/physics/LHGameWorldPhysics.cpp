#include "game/levels/physics/LHGameWorldPhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBodyShape.h"
#include "game/levels/physics/LHBox2dCollisionHandling.h"
#include "game/levels/physics/LHBox2dWorld.h"

LHGameWorldPhysics::LHGameWorldPhysics(LHGameWorldNode* node) : node_(node) {}

LHGameWorldPhysics::~LHGameWorldPhysics() {
    begin_.clear();
    end_.clear();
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
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    gravity_ = g;
    if (world_) world_->SetGravity(g);
}

std::vector<float> LHGameWorldPhysics::subSteps(float dt, float fixedStep, float minimumStep, int maxSteps) {
    std::vector<float> steps;
    if (!std::isfinite(dt)) return steps;
    float remaining = dt;
    int count = 0;
    while (remaining > 0.0f && count < maxSteps) {
        ++count;
        float h = fixedStep < remaining ? fixedStep : remaining;
        if (!(h >= 0.0f)) h = 0.0f;  // a negative or NaN fixed step never runs time backwards
        remaining -= h;
        if (remaining < minimumStep) {
            h += remaining;
            remaining = 0.0f;
        }
        steps.push_back(h);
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
    while (remaining > 0.0f && count < maxSteps) {
        ++count;
        float h = fixed < remaining ? fixed : remaining;
        if (!(h >= 0.0f)) h = 0.0f;
        remaining -= h;
        if (remaining < minimum) {
            h += remaining;
            remaining = 0.0f;
        }
        world_->Step(h, node_->getVelocityIterations(), node_->getPositionIterations());
        world_->flushDeferred();
        afterStep(h);
    }
    world_->ClearForces();
    stepScene_ = nullptr;
}

void LHGameWorldPhysics::schedulePreSolveContact(LHContactInfo& info) {
    if (LHScene* s = stepScene_ ? stepScene_ : scene()) s->preSolveContact(&info);
}

void LHGameWorldPhysics::scheduleDidBeginContact(LHContactInfo info, bool isBegin) {
    info.isBegin = isBegin;
    begin_.push_back(std::move(info));
}

void LHGameWorldPhysics::scheduleDidEndContact(LHContactInfo info) { end_.push_back(std::move(info)); }

void LHGameWorldPhysics::removeScheduledContactsWithNode(eng::Node* node) {
    if (!node) return;
    auto names = [node](const LHContactInfo& i) { return i.nodeA == node || i.nodeB == node; };
    if (dispatching_) {
        // The lists are being walked: blank the records, the walk skips them.
        for (auto* list : {&begin_, &end_}) {
            for (LHContactInfo& i : *list) {
                if (names(i)) i.nodeA = i.nodeB = nullptr;
            }
        }
        return;
    }
    begin_.erase(std::remove_if(begin_.begin(), begin_.end(), names), begin_.end());
    end_.erase(std::remove_if(end_.begin(), end_.end(), names), end_.end());
}

void LHGameWorldPhysics::afterStep(float dt) {
    (void)dt;
    if (begin_.empty() && end_.empty()) return;
    LHScene* s = stepScene_ ? stepScene_ : scene();
    if (!s) {
        begin_.clear();
        end_.clear();
        return;
    }
    eng::RefPtr<LHScene> keep(s);
    dispatching_ = true;
    auto live = [](const LHContactInfo& i) {
        return i.nodeA && i.nodeB && i.nodeA->getParent() && i.nodeB->getParent();
    };
    for (size_t k = 0; k < begin_.size(); ++k) {
        if (!live(begin_[k])) continue;
        LHContactInfo info = begin_[k];
        info.contact = nullptr;  // the contact may be gone by now
        s->didBeginContact(&info);
        if (!live(begin_[k])) continue;
        s->didBeginContactBetweenNodes(info.nodeA, info.nodeB, info.contactPoint, info.impulse);
    }
    begin_.clear();
    for (size_t k = 0; k < end_.size(); ++k) {
        if (!live(end_[k])) continue;
        LHContactInfo info = end_[k];
        info.contact = nullptr;
        s->didEndContact(&info);
        if (!live(end_[k])) continue;
        s->didEndContactBetweenNodes(info.nodeA, info.nodeB);
    }
    end_.clear();
    dispatching_ = false;
}

void LHGameWorldPhysics::addBoundaryShape(LHBodyShape* shape) {
    if (shape) boundaries_.emplace_back(shape);
}
