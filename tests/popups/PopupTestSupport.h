// Shared set-up of the popup tests: the generated data, a fresh store, a bare host scene with a
// UI node run by the director, and taps and keys sent the way the host sends them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/GameTestSupport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUINode.h"

// A host without level content: create() gives it a UI node for popups to attach to and makes it
// the director's running scene, so touches, keys and frames reach it.
class PopupHostScene : public LHScene {
public:
    static PopupHostScene* create(int tag) {
        auto* scene = new PopupHostScene();
        if (!scene->initWithDesignSize(eng::Size(750, 1334), std::string(DRIFT_DATA_DIR) + "/res/PopupHost.lhplist")) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        scene->setTag(tag);
        LHUINode::nodeWithDictionary(LHDictionary::create(), scene);
        eng::Director::getInstance()->runWithScene(scene);
        // One pass with no time elapsed lets the director take up the new scene before the test
        // uses it, without advancing any animation.
        eng::Director::getInstance()->mainLoop(0.0f);
        return scene;
    }
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override { scratch_ = prepareGameForTest("test_popups_scratch", 20); }
    // The member would outlive this call, so the scene is let go before the game's shared state is
    // released.
    void TearDown() override {
        host_.reset();
        releaseGameAfterTest();
    }

    // Each call replaces the former host. The raw pointer stays good only while host_ holds that
    // scene, and is null if creation failed.
    PopupHostScene* host(int tag = 22) {
        host_ = PopupHostScene::create(tag);
        return host_.get();
    }
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) eng::Director::getInstance()->mainLoop(dt);
    }
    void touch(eng::EventTouch::EventCode code, const eng::Vec2& at) {
        // The fixed id makes Began and Ended belong to the same finger. Touch and event live on
        // the stack, so they are valid only during the dispatch.
        eng::Touch t(7, at);
        eng::EventTouch event(code, {&t});
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    void tapAt(const eng::Vec2& at) {
        touch(eng::EventTouch::EventCode::Began, at);
        touch(eng::EventTouch::EventCode::Ended, at);
    }
    // A tap at the button's centre.
    void tap(eng::Node* button) {
        ASSERT_TRUE(button);
        // The point is worked out at the moment of the tap, so it follows a moving banner. A
        // button of 100 by 40 is hit at (50, 20) in its own space. The assertion above leaves only
        // this helper; the calling test carries on.
        tapAt(button->convertToWorldSpace(eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2)));
    }
    void key(eng::EventKeyboard::KeyCode code) {
        // Both halves are sent, so a handler sees the key whether it listens for the press or the
        // release.
        eng::EventKeyboard down(code, true), up(code, false);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&down);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&up);
    }

    std::string scratch_;
    eng::RefPtr<PopupHostScene> host_;
};
