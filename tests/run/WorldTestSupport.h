// A bare game world for the world parts (terrain, background): a level scene made in code on
// the generated data, with a game world node, a car sprite that tests move by hand, and the
// scene's counters. The car is a CarObject that only carries its sprite and type.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/run/CarObject.h"
#include "game/run/CarWorld.h"

namespace world_test {

class WorldScene : public LHScene, public CarWorld {
public:
    static WorldScene* create() {
        auto* scene = new WorldScene();
        if (!scene->initWithDesignSize(eng::Size(750, 1334), "res/world.lhplist")) {
            scene->release();
            return nullptr;
        }
        scene->autorelease();
        eng::RefPtr<LHDictionary> info = LHDictionary::create();
        info->setString("nodeType", "LHGameWorldNode");
        info->setString("name", "gameWorld");
        LHNodeProtocol::createLHNodeWithDictionary(info.get(), scene);
        return scene;
    }
    LHGameWorldNode* world() { return static_cast<LHGameWorldNode*>(getGameWorldNode()); }

    CarObject* getPlayerCar() override { return car; }
    void addScaredBird() override { ++scaredBirds; }

    CarObject* car = nullptr;
    int scaredBirds = 0;
};

// Only what the world parts read of a car: its sprite and its type.
class SpriteCar : public CarObject {
public:
    static SpriteCar* create(LHSprite* sprite, int type) {
        auto* car = new SpriteCar();
        car->init();
        car->carSprite_ = sprite;
        car->carType_ = type;
        car->autorelease();
        return car;
    }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_run_scratch/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.createDirectory(scratch_);
        files.setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        eng::UserDefault::getInstance().setBoolForKey("isPoliceOn", true);
        eng::UserDefault::getInstance().setIntegerForKey("CarSele", 0);
        PlayerProgress::setInt(PlayerProgress::Key::MissionLevel, 5);
        eng::seedRandom(14);
        eng::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // A running scene with a car of that type: a sprite without a body, moved by hand.
    void makeWorld(int carType = 1) {
        scene_ = WorldScene::create();
        ASSERT_TRUE(scene_);
        eng::Director::getInstance()->runWithScene(scene_.get());
        frame();
        // The frames the parts name live in sheets the loading scene caches.
        for (int sheet : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16})
            LHSprite::cacheSpriteFramesInfo("res/hd/SpriteSheet" + std::to_string(sheet) + ".png", scene_.get());
        carSprite_ = LHSprite::createWithFile("Texture1.png", "res/", scene_->world());
        ASSERT_TRUE(carSprite_);
        car_ = SpriteCar::create(carSprite_, carType);
        scene_->car = car_.get();
    }

    // One frame of the engine: scheduler and actions, then a draw pass.
    static void frame(float dt = 1.0f / 60.0f) { eng::Director::getInstance()->mainLoop(dt); }
    // Scheduler and actions only (the long drives skip the draw pass).
    static void tick(float dt = 1.0f / 60.0f) { eng::Director::getInstance()->getScheduler()->update(dt); }

    size_t logged(const std::string& part) const {
        size_t n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    std::string scratch_;
    eng::RefPtr<WorldScene> scene_;
    LHSprite* carSprite_ = nullptr;
    eng::RefPtr<CarObject> car_;
    std::vector<std::string> logLines;
};

}  // namespace world_test
