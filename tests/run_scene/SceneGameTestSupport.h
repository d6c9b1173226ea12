// Shared set-up of the run scene's tests: the generated data, a fresh store with the given
// progress, the run scene made as a launch makes it and run by the director, and touches and
// keys sent the way the host sends them.
#pragma once

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>

#include "tests/GameTestSupport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "game/app/LaunchReport.h"
#include "game/garage/ProgressKeyText.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHContactInfo.h"
#include "game/run/CarObject.h"
#include "game/run/SceneGame.h"

class SceneGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = prepareGameForTest("test_run_scratch", 15);
        LaunchReport::getInstance()->clear();
    }
    void TearDown() override {
        scene_.reset();
        touches_.clear();
        releaseGameAfterTest();
        LaunchReport::getInstance()->clear();
    }

    // Stores progress as --set does, then makes the run and lets it take over.
    SceneGame* start(const std::map<std::string, std::string>& progress = {{"missionL", "5"}}) {
        for (const auto& entry : progress) {
            std::string why;
            EXPECT_TRUE(ProgressKeyText::store(entry.first, entry.second, why)) << why;
        }
        scene_ = SceneGame::createScene();
        EXPECT_TRUE(scene_);
        if (!scene_) return nullptr;
        eng::Director::getInstance()->runWithScene(scene_.get());
        frames(1);
        return scene_.get();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    // The car's body leaves the physics world: the terrain's coins and obstacles cannot touch
    // it, so a test's contacts are the only ones.
    void isolateCar() {
        if (CarObject* car = scene_->getPlayerCar())
            if (car->getBody()) car->getBody()->SetEnabled(false);
    }
    // Frames until the mission panel has arrived and the car may drive (isolated unless asked).
    void untilDriving(bool isolated = true) {
        if (isolated) isolateCar();
        for (int i = 0; i < 600 && (scene_->getControlsLocked() || scene_->getStats().framesDriven == 0); ++i) frames(1);
        ASSERT_GT(scene_->getStats().framesDriven, 0);
    }

    void touch(eng::EventTouch::EventCode code, int id, float x, float y) {
        std::unique_ptr<eng::Touch>& t = touches_[id];
        if (!t) t = std::make_unique<eng::Touch>();
        t->setTouchInfo(id, eng::Vec2(x, y));
        eng::EventTouch event(code, {t.get()});
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    void key(bool down) {
        eng::EventKeyboard event(eng::EventKeyboard::KeyCode::Back, down);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    void backKey() {
        key(true);
        key(false);
    }

    // A level node with the given tags under the game world (kept alive by it).
    LHNode* taggedNode(const std::vector<std::string>& tags) {
        LHNode* node = LHNode::createWithName("tagged");
        LHArray* list = LHArray::create();
        for (const std::string& tag : tags) list->addString(tag);
        node->setTags(list);
        scene_->getGameWorldNode()->addChild(node);
        return node;
    }
    LHContactInfo contact(eng::Node* a, eng::Node* b, float impulse) {
        LHContactInfo info;
        info.nodeA = a;
        info.nodeB = b;
        info.impulse = impulse;
        return info;
    }
    eng::Node* carSprite() { return scene_->getPlayerCar() ? scene_->getPlayerCar()->getCarSprite() : nullptr; }

    std::string scratch_;
    eng::RefPtr<SceneGame> scene_;
    std::map<int, std::unique_ptr<eng::Touch>> touches_;
};
