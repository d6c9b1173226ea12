// The race scene on the game's data without a match: it waits for one, the quit button during
// the countdown loses (once), a coin race that ends level is a draw paying half, a lost race
// writes nothing, and the back key opens the pause popup, which only stops the controls.
#include "../run_scene/SceneGameTestSupport.h"

#include "engine/ui/Button.h"
#include "game/multiplayer/SceneGameMP.h"
#include "game/popups/GamePause.h"
#include "game/popups/PopupBase.h"

namespace {

class SceneGameMPTest : public SceneGameTest {
protected:
    void TearDown() override {
        race_.reset();
        SceneGameTest::TearDown();
    }
    SceneGameMP* startRace(int map) {
        std::string why;
        EXPECT_TRUE(ProgressKeyText::store("mpGameMode", std::to_string(map), why)) << why;
        race_ = SceneGameMP::createScene();
        EXPECT_TRUE(race_);
        if (!race_) return nullptr;
        eng::Director::getInstance()->runWithScene(race_.get());
        frames(1);
        return race_.get();
    }
    eng::RefPtr<SceneGameMP> race_;
};

TEST_F(SceneGameMPTest, WaitsForTheMatchAndKnowsItsMode) {
    SceneGameMP* race = startRace(5);
    ASSERT_TRUE(race);
    EXPECT_EQ(race->getTag(), SceneGameMP::kSceneTag);
    EXPECT_EQ(race->getRaceMode(), RaceProgress::Mode::Racing);
    frames(300);
    EXPECT_FALSE(race->getCarsPlaced());
    EXPECT_EQ(race->getWaitFrames(), 0);
    EXPECT_EQ(race->getCountdown(), 3);
    EXPECT_EQ(race->getResult(), RaceProgress::Result::None);
    race_.reset();
    SceneGameMPTest::TearDown();
    SetUp();
    race = startRace(7);
    ASSERT_TRUE(race);
    EXPECT_EQ(race->getRaceMode(), RaceProgress::Mode::Coins);
    EXPECT_EQ(race->getTimeLeft(), SceneGameMP::kCoinSeconds);
}

TEST_F(SceneGameMPTest, QuittingDuringTheCountdownLosesOnceAndWritesNothing) {
    SceneGameMP* race = startRace(3);
    ASSERT_TRUE(race);
    const int coins = PlayerProgress::coins();
    race->pauseUI(eng::ui::TouchEventType::BEGAN);  // only a finished tap counts
    EXPECT_FALSE(race->getRaceOver());
    race->pauseUI(eng::ui::TouchEventType::ENDED);
    EXPECT_EQ(race->getCountdown(), 3);
    EXPECT_TRUE(race->getRaceOver());
    EXPECT_EQ(race->getResult(), RaceProgress::Result::Lost);
    // A later decision cannot show a second result.
    race->pauseUI(eng::ui::TouchEventType::ENDED);
    race->pauseFunction();
    EXPECT_FALSE(race->getisPaused());
    frames(120);
    EXPECT_EQ(race->getResult(), RaceProgress::Result::Lost);
    EXPECT_EQ(PlayerProgress::coins(), coins);
    EXPECT_EQ(PlayerProgress::racesWonTotal(), 0);
    const std::string json = race->report().toJson();
    EXPECT_NE(json.find("\"result\":\"lost\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"mode\":\"coins\""), std::string::npos) << json;
}

TEST_F(SceneGameMPTest, ACoinRaceEndingLevelIsADrawPayingHalf) {
    SceneGameMP* race = startRace(8);
    ASSERT_TRUE(race);
    const int coins = PlayerProgress::coins();
    race->gameEnd();  // both counts 0
    EXPECT_TRUE(race->getIsDraw());
    EXPECT_EQ(race->getResult(), RaceProgress::Result::Draw);
    EXPECT_EQ(PlayerProgress::coins(), coins + RaceRewards::kDrawCoins);
    EXPECT_EQ(PlayerProgress::racesWonTotal(), 1);
    frames(60);
}

TEST_F(SceneGameMPTest, TheBackKeyOpensThePausePopupWhichOnlyStopsTheControls) {
    SceneGameMP* race = startRace(3);
    ASSERT_TRUE(race);
    backKey();
    EXPECT_TRUE(race->getisPaused());
    ASSERT_TRUE(race->getPausePopup());
    EXPECT_EQ(PopupBase::topPopupOn(race), race->getPausePopup());
    EXPECT_TRUE(race->getisCovered());
    EXPECT_FALSE(race->getRaceOver());
    touch(eng::EventTouch::EventCode::Began, 1, 100.0f, 100.0f);  // the popup takes it
    backKey();  // closes the popup; a second key while it slides out opens no other
    backKey();
    frames(40);
    EXPECT_FALSE(race->getisPaused());
    EXPECT_FALSE(race->getPausePopup());
    EXPECT_EQ(PopupBase::topPopupOn(race), nullptr);
    EXPECT_FALSE(race->getisCovered());
    touch(eng::EventTouch::EventCode::Ended, 1, 100.0f, 100.0f);
    frames(10);
    EXPECT_EQ(race->getResult(), RaceProgress::Result::None);
    // Its close button resumes the race too.
    backKey();
    ASSERT_TRUE(race->getPausePopup());
    frames(40);
    GamePause* pause = race->getPausePopup();
    eng::Node* exit = pause->getBanner()->getChildByName("Exit");
    ASSERT_TRUE(exit);
    const eng::Vec2 at = exit->convertToWorldSpace(eng::Vec2(exit->getContentSize().width / 2, exit->getContentSize().height / 2));
    touch(eng::EventTouch::EventCode::Began, 2, at.x, at.y);
    touch(eng::EventTouch::EventCode::Ended, 2, at.x, at.y);
    frames(40);
    EXPECT_FALSE(race->getisPaused());
    EXPECT_FALSE(race->getRaceOver());
}

}  // namespace
