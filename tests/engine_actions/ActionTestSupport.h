// Shared fixture: nodes that run their actions on a manager of the test's own, stepped
// by hand, so nothing depends on the director's frame loop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"

class ActionTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (eng::Node* n : nodes_) {
            n->stopAllActions();
            n->release();
        }
        nodes_.clear();
        eng::AutoreleasePool::getInstance().clear();
    }

    // A running node at (10, 20), held by the fixture until the end of the test.
    template <class T = eng::Node>
    T* make() {
        T* n = T::create();
        n->retain();
        n->setActionManager(&manager_);
        n->setPosition(10.0f, 20.0f);
        n->onEnter();
        nodes_.push_back(n);
        return n;
    }

    // Steps the manager `count` times by dt.
    void step(float dt, int count = 1) {
        for (int i = 0; i < count; ++i) manager_.update(dt);
    }

    eng::ActionManager manager_;  // declared first: outlives the nodes
    std::vector<std::string> log_;  // for RecordingAction; outlives the actions
    std::vector<eng::Node*> nodes_;
};

// An action that writes what is done to it into a shared log.
class RecordingAction : public eng::ActionInterval {
public:
    static RecordingAction* create(float duration, const std::string& name, std::vector<std::string>* log) {
        auto* a = new RecordingAction();
        a->initWithDuration(duration);
        a->name_ = name;
        a->log_ = log;
        a->autorelease();
        return a;
    }
    void startWithTarget(eng::Node* target) override {
        eng::ActionInterval::startWithTarget(target);
        log_->push_back("start " + name_);
    }
    void stop() override {
        log_->push_back("stop " + name_);
        eng::ActionInterval::stop();
    }
    void update(float t) override {
        lastT_ = t;
        if (t == 1.0f) log_->push_back("end " + name_);
    }
    RecordingAction* clone() const override { return create(duration_, name_, log_); }
    float lastT() const { return lastT_; }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
    float lastT_ = -1.0f;
};
