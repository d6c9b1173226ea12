// Shared pieces of the scene-graph tests: a fixture that gives every test a fresh director,
// and nodes that record what happens to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// Resetting on both sides of a test means it neither inherits a running scene nor leaves one for
// the next test.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    // The reset comes first: it may write exit and cleanup entries to a log. Clearing the pool
    // afterwards drops the pool's references to nodes made by create(), so they do not live on
    // into the next test.
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
    static void frame(float dt = 1.0f / 60.0f) { eng::Director::getInstance()->mainLoop(dt); }
    // For logging nodes that are still in the tree when TearDown resets the director.
    std::vector<std::string> events;
};

// Appends its name to a shared log whenever something happens to it.
class RecordingNode : public eng::Node {
public:
    // The result is autoreleased, so a caller that needs it past the next pool clear must retain
    // it or add it to a parent. log and destroyed are borrowed, may be null, and must outlive the
    // node.
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log, bool* destroyed = nullptr) {
        auto* node = new RecordingNode();
        node->setName(name);
        node->log_ = log;
        node->destroyed_ = destroyed;
        node->autorelease();
        return node;
    }
    ~RecordingNode() override {
        if (destroyed_) *destroyed_ = true;
    }
    // The hook runs before the name is logged, so entries pushed by onDraw come ahead of this
    // node's own.
    void draw(eng::Renderer*, const eng::AffineTransform&, uint32_t) override {
        if (onDraw) onDraw();
        if (log_) log_->push_back(getName());
    }
    // The base call goes first, so whatever it sets off is logged before this node's entry; onExit
    // and cleanup keep the same order.
    void onEnter() override {
        eng::Node::onEnter();
        if (log_ && logLifecycle) log_->push_back(getName() + ".enter");
    }
    void onExit() override {
        eng::Node::onExit();
        if (log_ && logLifecycle) log_->push_back(getName() + ".exit");
    }
    void cleanup() override {
        eng::Node::cleanup();
        if (log_ && logLifecycle) log_->push_back(getName() + ".cleanup");
    }

    std::function<void()> onDraw;
    // Off by default, so draw-order tests see bare names without life-cycle entries between them.
    bool logLifecycle = false;

private:
    std::vector<std::string>* log_ = nullptr;
    bool* destroyed_ = nullptr;
};

// A scene that logs its life-cycle calls.
class LoggingScene : public eng::Scene {
public:
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log, bool* destroyed = nullptr) {
        auto* scene = new LoggingScene();
        scene->init();
        scene->setName(name);
        scene->log_ = log;
        scene->destroyed_ = destroyed;
        scene->autorelease();
        return scene;
    }
    ~LoggingScene() override {
        if (destroyed_) *destroyed_ = true;
    }
    void onEnter() override {
        eng::Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        eng::Scene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        eng::Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        eng::Scene::onExit();
        note("exit");
    }
    void cleanup() override {
        eng::Scene::cleanup();
        note("cleanup");
    }

private:
    // Builds entries such as "A.enter" for a scene named "A"; without a log it does nothing.
    void note(const std::string& what) {
        if (log_) log_->push_back(getName() + "." + what);
    }
    std::vector<std::string>* log_ = nullptr;
    bool* destroyed_ = nullptr;
};
