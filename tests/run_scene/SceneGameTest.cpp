// The run scene's rules, driven through the director, touches and keys as a launch drives
// them: fuel, score and coins, the continue-or-game-over choice, the contact rules, pause by
// the back key, the tutorial's pages and missions completing.
#include "tests/run_scene/SceneGameTestSupport.h"

#include <box2d/box2d.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/sprites/TextureCache.h"
#include "engine/ui/Button.h"
#include "game/app/ContentNames.h"
#include "tests/StoreWriterGate.h"
#include "game/levels/LHAnimation.h"
#include "game/levels/LHNodeAnimationProtocol.h"
#include "engine/scene/Scheduler.h"
#include "game/run/ObjectFlock.h"
#include "game/levels/physics/LHPhysicsProtocol.h"

namespace {

using Code = eng::EventTouch::EventCode;

std::vector<LHSprite*> coinsOf(eng::Node* asset, const char* tag) {
    std::vector<LHSprite*> coins;
    for (eng::Node* n : LHNodeProtocol::LHGetNodeProtocol(asset)->getChildrenWithTags({tag}, true))
        if (auto* s = dynamic_cast<LHSprite*>(n)) coins.push_back(s);
    return coins;
}

TEST_F(SceneGameTest, FuelLastsAThousandDrivenFramesWithoutCoins) {
    ASSERT_TRUE(start());
    EXPECT_EQ(scene_->getMissionNumber(), 6);
    EXPECT_FALSE(scene_->getNoFuelDrain());
    untilDriving();
    while (!scene_->getisDead() && scene_->getStats().framesDriven < 2000) frames(1);
    const RunStats& s = scene_->getStats();
    EXPECT_EQ(s.framesDriven, 1000);
    EXPECT_EQ(s.score, s.framesDriven);
    EXPECT_FLOAT_EQ(s.fuel, 0.0f);
    // Under 1001 points there is no offer to continue.
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::GameOver);
    EXPECT_EQ(s.deathCount, 1);
}

TEST_F(SceneGameTest, CoinsScoreTenAndChainWithinTheChainTime) {
    ASSERT_TRUE(start());
    untilDriving();
    LHAsset* piece = LHAsset::createWithName("coins", "T1.lhasset", scene_->getGameWorldNode());
    ASSERT_TRUE(piece);
    std::vector<LHSprite*> coins = coinsOf(piece, "COIN");
    ASSERT_GE(coins.size(), 12u);
    // Five coins at once: one chain, its 5 milestone; the same coin twice counts once.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(scene_->coinCollect(coins[static_cast<size_t>(i)]));
    EXPECT_FALSE(scene_->coinCollect(coins[0]));
    EXPECT_EQ(scene_->getStats().combo, 5);
    EXPECT_EQ(scene_->getStats().combo5Count, 1);
    // 0.4 s later the chain still goes on...
    frames(24);
    EXPECT_TRUE(scene_->coinCollect(coins[5]));
    EXPECT_EQ(scene_->getStats().combo, 6);
    // ...0.45 s after the last coin it has ended.
    frames(28);
    EXPECT_EQ(scene_->getStats().combo, 0);
    EXPECT_TRUE(scene_->coinCollect(coins[6]));
    EXPECT_EQ(scene_->getStats().combo, 1);
    EXPECT_EQ(scene_->getStats().bestCombo, 6);
    const RunStats& s = scene_->getStats();
    EXPECT_EQ(s.coinsTaken, 7);
    EXPECT_EQ(s.runCoins, 7);
    EXPECT_EQ(s.score, s.framesDriven + 10 * s.coinsTaken);
    // A coin tops the tank up by 15, never past 100.
    EXPECT_FLOAT_EQ(s.fuel, 100.0f);
}

TEST_F(SceneGameTest, AFirstCrashFromAThousandAndOnePointsOffersToContinueOnce) {
    ASSERT_TRUE(start());
    untilDriving();
    scene_->stats().score = 1001;
    LHNode* wall = taggedNode({"CRASH", "TILE"});
    LHContactInfo soft = contact(carSprite(), wall, 1.39f);
    scene_->didBeginContact(&soft);
    frames(2);
    EXPECT_FALSE(scene_->getisDead()) << "below the crash impulse";
    LHContactInfo hard = contact(wall, carSprite(), 1.4f);
    scene_->didBeginContact(&hard);
    EXPECT_FALSE(scene_->getisDead()) << "the crash waits until the contacts are delivered";
    frames(1);
    EXPECT_TRUE(scene_->getisDead());
    EXPECT_EQ(scene_->getStats().deathCause, 4);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::ContinueOffer);
    // The back key does nothing to a dead run's pause.
    EXPECT_FALSE(scene_->getisPaused());
    scene_->playAgain();
    EXPECT_FALSE(scene_->getisDead());
    EXPECT_FLOAT_EQ(scene_->getStats().fuel, 100.0f);
    frames(40);
    // The second crash of a scene always ends it.
    LHContactInfo again = contact(carSprite(), taggedNode({"CRASH", "GLASS2"}), 3.0f);
    scene_->didBeginContact(&again);
    frames(1);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::GameOver);
    EXPECT_EQ(scene_->getStats().deathCount, 2);
    EXPECT_EQ(scene_->getStats().deathCause, 5);
}

TEST_F(SceneGameTest, ContactRules) {
    ASSERT_TRUE(start());
    untilDriving();
    CarObject* car = scene_->getPlayerCar();
    ASSERT_TRUE(car);
    // A train kills at any impulse.
    {
        LHContactInfo train = contact(carSprite(), taggedNode({"CRASH", "TRAIN"}), 0.0f);
        scene_->didBeginContact(&train);
        frames(1);
        EXPECT_TRUE(scene_->getisDead());
        EXPECT_EQ(scene_->getStats().deathCause, 1);
    }
    TearDown();
    SetUp();
    ASSERT_TRUE(start());
    untilDriving();
    car = scene_->getPlayerCar();
    // With the shield on, obstacles are harmless and police bodies are destroyed for 30 coins.
    car->setisShield(true);
    LHContactInfo wall = contact(carSprite(), taggedNode({"CRASH", "CUNT1"}), 5.0f);
    scene_->didBeginContact(&wall);
    frames(1);
    EXPECT_FALSE(scene_->getisDead());
    eng::RefPtr<LHNode> police = taggedNode({"FOLCK", "PCRASH"});
    LHContactInfo bump = contact(police.get(), carSprite(), 0.1f);
    scene_->didBeginContact(&bump);
    scene_->didBeginContact(&bump);  // the same police car again: already destroyed
    EXPECT_EQ(scene_->getStats().policeDestroyed, 1);
    EXPECT_EQ(scene_->getStats().runCoins, 30);
    EXPECT_EQ(police->getTag(), SceneGame::kDestroyedPoliceTag);
    frames(12);
    EXPECT_FALSE(police->getParent()) << "gone 0.1 s later";
    // Police cars are destroyed by obstacles from an impulse of 0.8, by police bodies from 1.
    LHNode* chaser = taggedNode({"FOLCK"});
    LHContactInfo light = contact(chaser, taggedNode({"CRASH"}), 0.79f);
    scene_->didBeginContact(&light);
    EXPECT_NE(chaser->getTag(), SceneGame::kDestroyedPoliceTag);
    LHContactInfo heavy = contact(taggedNode({"PCRASH"}), chaser, 1.0f);
    scene_->didBeginContact(&heavy);
    EXPECT_EQ(chaser->getTag(), SceneGame::kDestroyedPoliceTag);
    // Without the shield a police body kills.
    car->setisShield(false);
    LHContactInfo caught = contact(carSprite(), taggedNode({"PCRASH"}), 0.0f);
    scene_->didBeginContact(&caught);
    frames(1);
    EXPECT_TRUE(scene_->getisDead());
    EXPECT_EQ(scene_->getStats().deathCause, 0);
}

TEST_F(SceneGameTest, PickupsAndTheTutorialGoalBeforeSolving) {
    ASSERT_TRUE(start());
    untilDriving();
    LHContactInfo goal = contact(taggedNode({"StartAn4"}), carSprite(), 0.0f);
    scene_->preSolveContact(&goal);
    EXPECT_TRUE(scene_->getStats().tutorialGoalReached);
    eng::RefPtr<LHNode> shield = taggedNode({"SHILD"});
    LHContactInfo take = contact(carSprite(), shield.get(), 0.0f);
    scene_->preSolveContact(&take);
    EXPECT_EQ(scene_->getStats().shieldsTaken, 1);
    EXPECT_TRUE(scene_->getPlayerCar()->getisShield());
    LHContactInfo magnet = contact(taggedNode({"MAGNET"}), carSprite(), 0.0f);
    scene_->preSolveContact(&magnet);
    EXPECT_EQ(scene_->getStats().magnetsTaken, 1);
    frames(1);
    EXPECT_FALSE(shield->getParent()) << "the pickup leaves after the step";
    // Police cars and fans pass through coins: nothing is collected.
    LHAsset* piece = LHAsset::createWithName("coins", "T1.lhasset", scene_->getGameWorldNode());
    std::vector<LHSprite*> coins = coinsOf(piece, "COIN");
    ASSERT_FALSE(coins.empty());
    LHContactInfo fan = contact(taggedNode({"FAN"}), coins[0], 0.0f);
    scene_->preSolveContact(&fan);
    EXPECT_EQ(scene_->getStats().coinsTaken, 0);
    LHContactInfo coin = contact(coins[0], carSprite(), 0.0f);
    scene_->preSolveContact(&coin);
    scene_->preSolveContact(&coin);
    EXPECT_EQ(scene_->getStats().coinsTaken, 1);
}

TEST_F(SceneGameTest, TheBackKeyPausesAndResumes) {
    ASSERT_TRUE(start());
    untilDriving();
    touch(Code::Began, 1, 100, 100);
    frames(1);
    EXPECT_EQ(scene_->activeTouchCount(), 1u);
    backKey();
    EXPECT_TRUE(scene_->getisPaused());
    EXPECT_EQ(scene_->activeTouchCount(), 0u);
    const int score = scene_->getStats().score;
    frames(30);
    EXPECT_EQ(scene_->getStats().score, score) << "nothing runs while paused";
    backKey();
    frames(40);  // the pause popup slides out, then the run goes on
    EXPECT_FALSE(scene_->getisPaused());
    frames(2);
    EXPECT_GT(scene_->getStats().score, score);
    // A touch that ended or was cancelled leaves no pointer behind.
    touch(Code::Began, 2, 100, 100);
    touch(Code::Began, 3, 600, 100);
    EXPECT_EQ(scene_->activeTouchCount(), 2u);
    touch(Code::Cancelled, 2, 100, 100);
    touch(Code::Ended, 3, 600, 100);
    EXPECT_EQ(scene_->activeTouchCount(), 0u);
}

TEST_F(SceneGameTest, TwoFingersGiveNitroOnlyInTheLowerHalf) {
    ASSERT_TRUE(start());
    untilDriving();
    frames(45);  // past the start delay
    touch(Code::Began, 1, 100, 100);
    touch(Code::Began, 2, 600, 1200);
    frames(2);
    EXPECT_EQ(scene_->getStats().nitroUses, 1);
    EXPECT_FALSE(scene_->getPlayerCar()->getisNitro());
    EXPECT_FALSE(scene_->getPlayerCar()->getIsBack());
    touch(Code::Moved, 2, 600, 100);
    frames(2);
    EXPECT_TRUE(scene_->getPlayerCar()->getisNitro());
    EXPECT_EQ(scene_->getStats().nitroUses, 1) << "one press, one use";
    touch(Code::Ended, 1, 100, 100);
    frames(2);
    EXPECT_FALSE(scene_->getPlayerCar()->getisNitro());
    // One finger in the upper half reverses.
    touch(Code::Moved, 2, 600, 1200);
    frames(2);
    EXPECT_TRUE(scene_->getPlayerCar()->getIsBack());
}

TEST_F(SceneGameTest, MissionsCompleteAndAdvanceTheLevel) {
    // Level 6 (stored 5): 4000 points and one wave survived.
    ASSERT_TRUE(start());
    untilDriving();
    scene_->stats().score = 4000;
    frames(1);
    EXPECT_TRUE(scene_->getMission1Done());
    EXPECT_TRUE(PlayerProgress::isMissionDone(1));
    EXPECT_FALSE(scene_->getMission2Done());
    scene_->stats().wavesSurvived = 1;
    const int coins = scene_->getStats().runCoins;
    frames(1);
    EXPECT_TRUE(scene_->getMission2Done());
    EXPECT_EQ(PlayerProgress::missionLevel(), 6);
    EXPECT_EQ(scene_->getMissionNumber(), 7);
    EXPECT_EQ(scene_->getStats().runCoins, coins + 100);
    EXPECT_FALSE(PlayerProgress::isMissionDone(1));
    TearDown();
    SetUp();
    // Both stored as done: the next level starts at once.
    ASSERT_TRUE(start({{"missionL", "8"}, {"mission1", "true"}, {"mission2", "true"}}));
    EXPECT_EQ(scene_->getMissionNumber(), 10);
    EXPECT_EQ(PlayerProgress::missionLevel(), 9);
    EXPECT_FALSE(PlayerProgress::isMissionDone(2));
}

TEST_F(SceneGameTest, TutorialLevelsUntilTheButtonAndThroughTheirPages) {
    ASSERT_TRUE(start({{"missionL", "0"}}));
    EXPECT_EQ(scene_->getMissionNumber(), 1);
    EXPECT_TRUE(scene_->getNoFuelDrain());
    EXPECT_TRUE(scene_->getControlsLocked());
    frames(200);
    EXPECT_EQ(scene_->getStats().framesDriven, 0) << "locked until the tutorial button";
    eng::Node* ui = scene_->getUINode();
    auto* button = dynamic_cast<eng::ui::Button*>(ui->getChildByTag(903));
    ASSERT_TRUE(button);
    EXPECT_TRUE(ui->getChildByTag(621)) << "the animation page";
    // The button at (W/2, H/4) is pressed like a finger presses it.
    touch(Code::Began, 5, 375, 333.5f);
    touch(Code::Ended, 5, 375, 333.5f);
    EXPECT_FALSE(ui->getChildByTag(903));
    EXPECT_FALSE(ui->getChildByTag(621));
    for (int i = 0; i < 200 && scene_->getStats().framesDriven == 0; ++i) frames(1);
    EXPECT_GT(scene_->getStats().framesDriven, 0);
    EXPECT_FLOAT_EQ(scene_->getStats().fuel, 100.0f) << "no fuel drain in the tutorial";
    // The 50 coins of level 1 finish it: the next tutorial level follows through the overlay.
    scene_->stats().runCoins = 50;
    frames(1);
    EXPECT_TRUE(scene_->getLevelUpPending());
    EXPECT_EQ(PlayerProgress::missionLevel(), 1);
    LHContactInfo crash = contact(carSprite(), taggedNode({"CRASH", "TRAIN"}), 0.0f);
    scene_->didBeginContact(&crash);
    frames(1);
    EXPECT_FALSE(scene_->getisDead()) << "crashes wait while the level-up is pending";
    frames(66 + 80 + 70);
    SceneGame* next = dynamic_cast<SceneGame*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_TRUE(next) << "a new run";
    EXPECT_NE(next, scene_.get());
    EXPECT_EQ(next->getMissionNumber(), 2);
}

TEST_F(SceneGameTest, CorruptProgressStartsWithSafeDefaults) {
    ASSERT_TRUE(start({{"missionL", "-7"}, {"CarSele", "900"}, {"Carskind-1", "-3"}, {"Carlevel-1-1", "99999"}}));
    EXPECT_EQ(scene_->getMissionNumber(), 1);
    ASSERT_TRUE(scene_->getPlayerCar());
    EXPECT_EQ(scene_->getPlayerCar()->getCarType(), 1);
    EXPECT_EQ(scene_->getStats().carLevel, 4);
    TearDown();
    SetUp();
    ASSERT_TRUE(start({{"missionL", "2147483647"}}));
    EXPECT_EQ(scene_->getMissionNumber(), 30);
}

}  // namespace

namespace {

TEST_F(SceneGameTest, SkippingTheTutorialWalksItsPagesToTheGarage) {
    ASSERT_TRUE(start({{"missionL", "1"}}));
    frames(130);
    eng::Node* ui = scene_->getUINode();
    auto press = [&](eng::Node* button) {
        ASSERT_TRUE(button);
        const eng::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        touch(Code::Began, 9, at.x, at.y);
        touch(Code::Ended, 9, at.x, at.y);
    };
    press(ui->getChildByTag(903));  // the tutorial's own button: the skip button shows
    eng::Node* skip = nullptr;
    for (eng::Node* child : ui->getChildren())
        if (child->getTag() == 1 && child->isVisible() && (!skip || child->getPositionY() > skip->getPositionY()))
            skip = child;  // "SkipTuto" is the upper of the two
    frames(5);
    press(skip);
    EXPECT_TRUE(scene_->getisPaused());
    for (int page = 2; page <= 4; ++page) {
        EXPECT_TRUE(ui->getChildByTag(621)) << "the animation of page " << page - 1;
        eng::Node* next = ui->getChildByTag(page);
        ASSERT_TRUE(next) << "page button " << page;
        frames(70);  // enabled after 1 s
        press(next);
    }
    EXPECT_EQ(PlayerProgress::missionLevel(), 3);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Restarting);
}

}  // namespace

namespace {

TEST_F(SceneGameTest, TheSecondTutorialStartsItsTrainWhenThePanelArrives) {
    ASSERT_TRUE(start({{"missionL", "1"}}));
    auto* train = dynamic_cast<LHNodeAnimationProtocol*>(scene_->getChildNodeWithName("train1"));
    ASSERT_TRUE(train) << "T2 has a train";
    frames(130);
    eng::Node* button = scene_->getUINode()->getChildByTag(903);
    ASSERT_TRUE(button);
    touch(Code::Began, 9, 375, 333.5f);
    touch(Code::Ended, 9, 375, 333.5f);
    frames(100);
    EXPECT_FALSE(scene_->getControlsLocked());
    ASSERT_TRUE(train->getActiveAnimation());
    EXPECT_EQ(train->getActiveAnimation(), train->getAnimationWithName("a3"));
    EXPECT_TRUE(train->getActiveAnimation()->animating());
}

}  // namespace

namespace {

TEST_F(SceneGameTest, AWaveSpawnsPoliceThatSlowTimeWhenClose) {
    ASSERT_TRUE(start());
    untilDriving();
    scene_->stats().score = 1600;
    frames(31);  // at least one tick
    const RunStats& s = scene_->getStats();
    EXPECT_TRUE(s.waveActive);
    EXPECT_EQ(s.waveNumber, 1);
    EXPECT_EQ(s.policeMax, 2);
    EXPECT_FALSE(PlayerProgress::isPoliceOn()) << "pieces load their police during a wave";
    frames(31);
    EXPECT_EQ(s.policeCount, 2) << "one a tick, up to the wave's size";
    ASSERT_EQ(scene_->policeCarCount(), 2u) << "the police cars report to the scene";
    // A police car close to the car: time slows by a tenth a frame, never under a half.
    ObjectFlock* near = nullptr;
    for (eng::Node* n : LHNodeProtocol::LHGetNodeProtocol(scene_->getGameWorldNode())->getChildrenWithTags({"FOLCK"}, true))
        if ((near = dynamic_cast<ObjectFlock*>(n))) break;
    ASSERT_TRUE(near);
    for (int i = 0; i < 8; ++i) {
        near->setPosition(carSprite()->getPosition() + eng::Vec2(40, 0));
        frames(1);
    }
    EXPECT_FLOAT_EQ(scene_->getTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(eng::Director::getInstance()->getScheduler()->getTimeScale(), 0.5f);
    near->setPosition(carSprite()->getPosition() + eng::Vec2(1000, 0));
    frames(3);
    EXPECT_FLOAT_EQ(scene_->getTimeScale(), 0.8f);
    // A police car that falls behind leaves; the assets the cars came in do not stay behind.
    eng::RefPtr<ObjectFlock> leaving = near;
    scene_->removePoliceCar(near);
    EXPECT_EQ(s.policeCount, 1);
    EXPECT_EQ(scene_->policeCarCount(), 1u);
    frames(12);
    EXPECT_FALSE(leaving->getParent());
    frames(31);
    int emptyAssets = 0;
    for (eng::Node* child : scene_->getGameWorldNode()->getChildren())
        if (child->getName() == "police" && child->getChildrenCount() == 0 && !dynamic_cast<ObjectFlock*>(child)) ++emptyAssets;
    EXPECT_LE(emptyAssets, 1) << "only the one of the last tick's spawn";
    // The score leaves the wave's window: it ends, survived.
    scene_->stats().score = 2600;
    frames(31);
    EXPECT_FALSE(s.waveActive);
    EXPECT_EQ(s.wavesSurvived, 1);
    EXPECT_TRUE(PlayerProgress::isPoliceOn());
}

}  // namespace

namespace {

TEST_F(SceneGameTest, TheReportDescribesTheRunAndOutlivesItsScene) {
    EXPECT_EQ(LaunchReport::getInstance()->toJson(0, "").find("\"run\""), std::string::npos) << "no run yet";
    ASSERT_TRUE(start());
    untilDriving();
    frames(20);
    const RunStats s = scene_->getStats();
    const std::string live = LaunchReport::getInstance()->toJson(5, "SceneGame");
    EXPECT_NE(live.find("\"framesDriven\":" + std::to_string(s.framesDriven) + ","), std::string::npos) << live;
    EXPECT_NE(live.find("\"outcome\":\"running\""), std::string::npos) << live;
    EXPECT_NE(live.find("\"pieces\":[\""), std::string::npos) << live;
    EXPECT_NE(live.find("\"car\":{\"x\":"), std::string::npos) << live;
    scene_->restartGame();
    frames(1);
    scene_.reset();
    eng::Director::getInstance()->reset();
    const std::string gone = LaunchReport::getInstance()->toJson(6, "");
    EXPECT_NE(gone.find("\"outcome\":\"restarting\""), std::string::npos) << gone;
    EXPECT_NE(gone.find("\"score\":" + std::to_string(s.score + 1) + ","), std::string::npos) << gone;
}

}  // namespace

namespace {

// A restart builds from what the runs before left behind (parsed level files, decoded
// textures, a save write still pending): from the same draws it must make the run a first
// start makes. Building a run never waits on the disk.
TEST_F(SceneGameTest, ARestartedRunIsTheRunAFirstStartMakes) {
    PlayerProgress::setMissionLevel(5);
    eng::seedRandom(99);
    eng::RefPtr<SceneGame> first(SceneGame::createScene());
    ASSERT_TRUE(first);
    const std::string fresh = first->report().toJson();
    eng::Director::getInstance()->runWithScene(first.get());
    scene_ = first;
    frames(1);
    untilDriving();
    frames(30);
    scene_->restartGame();
    frames(2);
    // While the overlay covers the run, every ground the next run may draw is decoded.
    for (const std::string& ground : ContentNames::repeatTextures())
        EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(ground), nullptr) << ground;

    eng::FileUtils& files = eng::FileUtils::getInstance();
    ASSERT_TRUE(eng::UserDefault::getInstance().flush());
    const std::string store = eng::UserDefault::getInstance().getStorePath();
    const std::string before = files.getStringFromFile(store);
    const int runs = PlayerProgress::runCounter();
    StoreWriterGate gate;
    eng::seedRandom(99);
    eng::RefPtr<SceneGame> again(SceneGame::createScene());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->report().toJson(), fresh);
    EXPECT_EQ(PlayerProgress::runCounter(), runs + 1);
    EXPECT_GE(gate.reached(1), 1);
    EXPECT_EQ(files.getStringFromFile(store), before);  // held at the gate while the run was built
    gate.open();
    eng::UserDefault::getInstance().reload();
    EXPECT_EQ(PlayerProgress::runCounter(), runs + 1);
}

TEST_F(SceneGameTest, ThePauseButtonPausesAndATapResumes) {
    ASSERT_TRUE(start());
    untilDriving();
    eng::Node* pause = nullptr;
    for (eng::Node* child : scene_->getUINode()->getChildren())
        if (dynamic_cast<eng::ui::Button*>(child) && child->getPositionX() > 600 && child->getPositionY() > 1100) pause = child;
    ASSERT_TRUE(pause);
    const eng::Vec2 at = pause->getPosition();
    touch(Code::Began, 4, at.x, at.y);
    touch(Code::Ended, 4, at.x, at.y);
    EXPECT_TRUE(scene_->getisPaused());
    EXPECT_TRUE(scene_->getisCovered());
    touch(Code::Began, 4, at.x, at.y);
    touch(Code::Ended, 4, at.x, at.y);
    frames(40);  // the pause popup slides out, then the run goes on
    EXPECT_FALSE(scene_->getisPaused());
    EXPECT_FALSE(scene_->getisCovered());
    EXPECT_EQ(scene_->activeTouchCount(), 0u) << "the popup's taps never reach the car";
}

}  // namespace
