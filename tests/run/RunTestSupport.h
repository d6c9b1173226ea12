// Shared set-up of the run tests: the generated game data, a clean engine and store, and a
// bare game world (RunTestScene: a level scene with a game-world node, a UI node and its Box2D
// world, implementing CarWorld) that loads a car the way the run does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/UserDefaultEnc.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/LHUINode.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/run/CarObject.h"
#include "game/run/CarWorld.h"
#include "game/run/GameNodeClasses.h"

class RunTestScene : public LHScene, public CarWorld {
public:
    static constexpr int kRunSceneTag = 21;

    // A running scene (the director's) of the given tag, with an empty game world and UI node;
    // its pieces are looked up beside levelPath.
    static RunTestScene* create(int tag = kRunSceneTag,
                                const std::string& levelPath = std::string(DRIFT_DATA_DIR) + "/res/RunTest.lhplist") {
        auto* scene = new RunTestScene();
        if (!scene->initWithDesignSize(eng::Size(750, 1334), levelPath)) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        scene->setTag(tag);
        scene->world_ = LHGameWorldNode::nodeWithDictionary(LHDictionary::create(), scene);
        LHUINode::nodeWithDictionary(LHDictionary::create(), scene);
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->mainLoop(0.0f);  // takes over
        return scene;
    }

    // Loads "Car-<car>" under the name "car" into the game world at (0, 0), moves its sprite
    // "MainCar" into the game world at `at`, removes the asset and makes the car on it: what
    // the run does. Null (after a test failure) when the asset or sprite is missing.
    CarObject* loadCar(int car, const eng::Vec2& at = eng::Vec2(0, 0)) {
        LHAsset* asset = LHAsset::createWithName("car", "Car-" + std::to_string(car) + ".lhasset", world_);
        auto* sprite = asset ? dynamic_cast<LHSprite*>(asset->getChildNodeWithName("MainCar")) : nullptr;
        EXPECT_TRUE(sprite) << "no MainCar in Car-" << car;
        if (!sprite) return nullptr;
        eng::RefPtr<LHSprite> keep = sprite;
        sprite->removeFromParentAndCleanup(false);
        world_->addChild(sprite);
        asset->removeFromParent();
        sprite->setPosition(at);
        car_ = CarObject::create();
        car_->setTypeOfCar(car, sprite);
        return car_.get();
    }

    // Runs frames of dt through the director: each frame the scene first steps the car (as the
    // run does, unless stepCar is false) and calls onFrame, then the world steps.
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) eng::Director::getInstance()->mainLoop(dt);
    }

    void update(float dt) override {
        if (car_ && stepCar) car_->updateCar(dt);
        if (onFrame) onFrame(dt);
    }
    void onEnter() override {
        LHScene::onEnter();
        scheduleUpdateWithPriority(-1);  // before the world's step
    }

    // The game's own node classes for pieces loaded into this scene (police cars, gravity).
    LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType,
                                                      const std::string& nodeType) override {
        return customNodes ? customNodes(subclassType, nodeType) : LHNodeCreator();
    }
    // Answers the hook as a game scene does, with the given GameNodeClasses.
    void useGameNodeClasses(unsigned classes) {
        customNodes = [classes](const std::string& subclassType, const std::string&) {
            return GameNodeClasses::creatorFor(subclassType, classes);
        };
    }

    LHGameWorldNode* world() const { return world_; }
    b2World* box2d() { return getBox2dWorld(); }

    // --- CarWorld ---
    CarObject* getPlayerCar() override { return car_.get(); }
    bool getisDead() const override { return dead; }
    void addPoliceCar(ObjectFlock* police) override { policeCars.push_back(police); }
    void removePoliceCar(ObjectFlock* police) override {
        for (size_t i = 0; i < policeCars.size(); ++i) {
            if (policeCars[i] == police) {
                policeCars.erase(policeCars.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    void addScaredBird() override { ++scaredBirds; }
    void addMagnetPull() override { ++magnetPulls; }

    eng::RefPtr<CarObject> car_;
    bool stepCar = true;
    std::function<void(float)> onFrame;
    std::function<LHNodeCreator(const std::string& subclassType, const std::string& nodeType)> customNodes;
    bool dead = false;
    std::vector<ObjectFlock*> policeCars;
    int scaredBirds = 0;
    int magnetPulls = 0;

private:
    LHGameWorldNode* world_ = nullptr;
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::string(DRIFT_BINARY_DIR) + "/test_run_scratch/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.createDirectory(scratch_);
        files.setSearchPaths({std::string(DRIFT_DATA_DIR) + "/"});
        std::remove((scratch_ + "UserDefault.plist").c_str());  // a fresh install each time
        eng::UserDefault::getInstance().setStorePath(scratch_ + "UserDefault.plist");
        eng::UserDefault::getInstance().reload();
        eng::UserDefault::getInstance().setIntegerForKey("CarSele", 0);
        // As after the first start: no burnout effect, past the tutorial.
        store()->setIntegerForKey("carEffectModeSelect", 1);
        store()->setIntegerForKey("missionL", 5);
        eng::seedRandom(14);
        scene_ = RunTestScene::create();
        ASSERT_TRUE(scene_);
        // The effects and badges sheet; a car's own sheet comes with its asset.
        cacheSheet(5);
    }
    void TearDown() override {
        scene_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    static UserDefaultEnc* store() { return UserDefaultEnc::getInstance(); }
    void cacheSheet(int sheet) {
        LHSprite::cacheSpriteFramesInfo("res/hd/SpriteSheet" + std::to_string(sheet) + ".png", scene_.get());
    }

    std::string scratch_;
    eng::RefPtr<RunTestScene> scene_;
};
