// Shared set-up of the popup tests: the generated data, a fresh store, a bare host scene with a
// UI node run by the director, and taps and keys sent the way the host sends them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/app/Loading.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUINode.h"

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
        eng::Director::getInstance()->mainLoop(0.0f);
        return scene;
    }
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_popups_scratch/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        std::filesystem::remove_all(scratch_);
        files.createDirectory(scratch_);
        files.setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
        files.setWritablePath(scratch_);
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        eng::seedRandom(20);
        eng::Director::getInstance()->reset();
        PlayerProgress::writeFirstRunDefaults();
        for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16})
            Loading::cashSheet(nullptr, "SpriteSheet" + std::to_string(sheet) + ".plist");
        DataShared::getInstance()->updateLangFile();
    }
    void TearDown() override {
        host_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::BMFontConfiguration::purgeCache();  // the run's score font, when a test reached a run
    }

    PopupHostScene* host(int tag = 22) {
        host_ = PopupHostScene::create(tag);
        return host_.get();
    }
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) eng::Director::getInstance()->mainLoop(dt);
    }
    void touch(eng::EventTouch::EventCode code, const eng::Vec2& at) {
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
        tapAt(button->convertToWorldSpace(eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2)));
    }
    void key(eng::EventKeyboard::KeyCode code) {
        eng::EventKeyboard down(code, true), up(code, false);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&down);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&up);
    }

    std::string scratch_;
    eng::RefPtr<PopupHostScene> host_;
};
