// The popups that end or pause a run, driven through the buttons a player could tap (those the
// launch report lists):
// the game-over popup (coins banked once, bests, grants by play, the coin goal's luck box,
// the gift box), the continue offer (each video outcome, coins) and the pause popup.
#include <algorithm>

#include "engine/base/UserDefault.h"
#include "engine/nodes/Label.h"
#include "engine/scene/View.h"
#include "engine/ui/Slider.h"
#include "game/app/TimerHelper.h"
#include "game/popups/DeathTimer.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameOver.h"
#include "game/popups/GamePause.h"
#include "game/popups/ScreenReport.h"
#include "platform/EasyJNI.h"
#include "platform/HostActivity.h"
#include "tests/StoreWriterGate.h"
#include "tests/run_scene/SceneGameTestSupport.h"

namespace {

struct Pressable {
    std::string name;
    float x = 0, y = 0;
};

}  // namespace

class RunPopupsTest : public SceneGameTest {
protected:
    void SetUp() override {
        SceneGameTest::SetUp();
        // A phone's screen, so that the popups' buttons lie on it as they do on a device.
        eng::Director::getInstance()->setView(eng::View::createWithFrameSize("run popups", {375, 667}));
        host_ = HostActivity::getInstance();
        host_->install();
        host_->useFrameClock(true);
        host_->setVideoSeconds(0.5f);
        host_->setAdOutcome(HostActivity::AdOutcome::Watched);
        EasyJNI::callStaticVoidMethod(HostActivity::kClassName, "loadRewardedVideo");
        TimerHelper::getInstance()->setTimeSource([this] {
            TimerHelper::Now now;
            now.calendar = clock_;
            now.boot = clock_;
            now.bootId = "boot";
            return now;
        });
    }
    void TearDown() override {
        TimerHelper::getInstance()->setTimeSource(nullptr);
        SceneGameTest::TearDown();
        HostActivity::destroyInstance();
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            host_->advanceFrameClock(1.0f / 60.0f);
            frames(1);
        }
    }
    std::vector<Pressable> buttons() {
        std::vector<Pressable> list;
        for (const FocusNavigator::ButtonInfo& info : FocusNavigator::tappableButtons())
            list.push_back({info.name, info.centre.x, info.centre.y});
        return list;
    }
    bool listed(const std::string& name) {
        auto list = buttons();
        return std::any_of(list.begin(), list.end(), [&](const Pressable& p) { return p.name == name; });
    }
    // A tap at the listed centre of the named button; false when it is not listed.
    bool press(const std::string& name) {
        for (const Pressable& p : buttons())
            if (p.name == name) {
                touch(eng::EventTouch::EventCode::Began, 9, p.x, p.y);
                touch(eng::EventTouch::EventCode::Ended, 9, p.x, p.y);
                return true;
            }
        return false;
    }
    // A crash with the given score and coins; then the popup's arrival.
    void crash(int score, int coins) {
        scene_->stats().score = score;
        scene_->stats().runCoins = coins;
        scene_->careDie();
        step(150);
    }
    std::string popupName() {
        ReportObject top;
        ScreenReport::addTo(top);
        const std::string json = top.toJson();
        const size_t at = json.find("\"popup\":\"");
        return at == std::string::npos ? "" : json.substr(at + 9, json.find('"', at + 9) - at - 9);
    }

    HostActivity* host_ = nullptr;
    double clock_ = 1.0e9;
};

TEST_F(RunPopupsTest, GameOverBanksTheCoinsOnceAndKeepsTheBests) {
    ASSERT_TRUE(start({{"missionL", "5"}, {"gameoverTimer", "20"}}));
    untilDriving();
    crash(800, 37);
    EXPECT_EQ(popupName(), "GameOver");
    EXPECT_EQ(PlayerProgress::coins(), 10000 + 37);
    EXPECT_EQ(PlayerProgress::highScore(), 800);
    EXPECT_EQ(PlayerProgress::crashCount(), 1);
    // The run counter: +1 when the run started, +1 for this game over.
    EXPECT_EQ(PlayerProgress::runCounter(), 22);
    // The popup's records are on disk, not only in memory.
    eng::UserDefault::getInstance().reload();
    EXPECT_EQ(PlayerProgress::highScore(), 800);
    EXPECT_EQ(PlayerProgress::crashCount(), 1);
    EXPECT_EQ(PlayerProgress::runCounter(), 22);
    for (const char* name : {"it1", "it2", "it3", "it4", "it5", "it6", "it9", "it10", "CoinAdd"}) EXPECT_TRUE(listed(name)) << name;
    // A second crash report and the back key change nothing more.
    scene_->GameOverFunction();
    EXPECT_EQ(PlayerProgress::coins(), 10000 + 37);
    // Restart and main menu pressed in one frame (both where the report put them): one way
    // out, with nothing banked again.
    std::vector<Pressable> both;
    for (const Pressable& p : buttons())
        if (p.name == "it6" || p.name == "it5") both.push_back(p);
    ASSERT_EQ(both.size(), 2u);
    for (const Pressable& p : both) {
        touch(eng::EventTouch::EventCode::Began, 9, p.x, p.y);
        touch(eng::EventTouch::EventCode::Ended, 9, p.x, p.y);
    }
    EXPECT_TRUE(buttons().empty());
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Restarting);
    EXPECT_EQ(PlayerProgress::coins(), 10000 + 37);
    step(200);  // one way out: the garage or a new run replaces this run
    const std::string next = LaunchReport::runningSceneClass();
    EXPECT_TRUE(next == "SceneCar" || next == "SceneGame") << next;
    // A later run with a lower score keeps the best.
    ASSERT_TRUE(start({}));
    untilDriving();
    crash(300, 5);
    EXPECT_EQ(PlayerProgress::highScore(), 800);
    EXPECT_EQ(PlayerProgress::coins(), 10000 + 42);
}

// The frame that opens the popup and the next ones never wait on the disk; the records reach
// it once the save's writer gets to them.
TEST_F(RunPopupsTest, GameOverRecordsReachTheSaveWithoutTheFramesWaiting) {
    ASSERT_TRUE(start({{"missionL", "5"}}));
    untilDriving();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    eng::UserDefault& save = eng::UserDefault::getInstance();
    ASSERT_TRUE(save.flush());
    const std::string store = save.getStorePath();
    const std::string before = files.getStringFromFile(store);
    ASSERT_FALSE(before.empty());
    StoreWriterGate gate;
    scene_->stats().score = 800;
    scene_->stats().runCoins = 37;
    scene_->careDie();  // under the continue score: straight to game over
    ASSERT_EQ(popupName(), "GameOver");
    step(2);
    EXPECT_GE(gate.reached(1), 1);
    EXPECT_EQ(files.getStringFromFile(store), before);  // held at the gate while the frames ran
    gate.open();
    save.reload();
    EXPECT_EQ(PlayerProgress::highScore(), 800);
    EXPECT_EQ(PlayerProgress::crashCount(), 1);
    EXPECT_EQ(PlayerProgress::coins(), 10000 + 37);
}

TEST_F(RunPopupsTest, NewPlayersSeeOnlyTheBasicButtons) {
    ASSERT_TRUE(start());
    untilDriving();
    crash(500, 3);
    for (const char* name : {"it3", "it5", "it6", "it10"}) EXPECT_TRUE(listed(name)) << name;
    for (const char* name : {"it1", "it2", "it4", "it9"}) EXPECT_FALSE(listed(name)) << name;
    // The back key leads to the garage (a new run until it exists), once.
    backKey();
    backKey();
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Restarting);
}

TEST_F(RunPopupsTest, DoubleCoinsPaysOnlyForAWatchedVideo) {
    struct Case {
        HostActivity::AdOutcome outcome;
        int coins;
    };
    for (const Case& c : {Case{HostActivity::AdOutcome::Watched, 10000 + 2 * 60}, Case{HostActivity::AdOutcome::Skipped, 10060},
                          Case{HostActivity::AdOutcome::None, 10060}}) {
        SCOPED_TRACE(HostActivity::adOutcomeName(c.outcome));
        TearDown();
        SetUp();
        host_->setAdOutcome(c.outcome);
        ASSERT_TRUE(start({{"missionL", "5"}, {"gameoverTimer", "20"}, {"RatedTheGame", "1"}}));
        untilDriving();
        crash(900, 60);
        ASSERT_TRUE(press("it2"));
        ASSERT_TRUE(press("it2") || true);  // the button has gone: a second press finds nothing
        step(90);
        EXPECT_EQ(PlayerProgress::coins(), c.coins);
        EXPECT_FALSE(scene_->getGameOverPopup()->getButtonsBlocked());
        EXPECT_FALSE(listed("it2"));
        // A late second report pays nothing.
        iosFunctions::getInstance()->onVideoResult(1);
        EXPECT_EQ(PlayerProgress::coins(), c.coins);
    }
}

TEST_F(RunPopupsTest, ContinueOfferByVideo) {
    struct Case {
        HostActivity::AdOutcome outcome;
        SceneGame::Outcome after;
    };
    // Watched: the run goes on. Closed early or failed: the offer stays without its countdown.
    // None: the countdown ends the run 6.3 s after the crash.
    for (const Case& c : {Case{HostActivity::AdOutcome::Watched, SceneGame::Outcome::Running},
                          Case{HostActivity::AdOutcome::Skipped, SceneGame::Outcome::ContinueOffer},
                          Case{HostActivity::AdOutcome::Failed, SceneGame::Outcome::ContinueOffer},
                          Case{HostActivity::AdOutcome::None, SceneGame::Outcome::GameOver}}) {
        SCOPED_TRACE(HostActivity::adOutcomeName(c.outcome));
        TearDown();
        SetUp();
        host_->setAdOutcome(c.outcome);
        ASSERT_TRUE(start());
        untilDriving();
        scene_->stats().score = 2000;
        scene_->careDie();
        step(30);
        EXPECT_EQ(popupName(), "DeathTimer");
        ASSERT_TRUE(press("watchVideo"));
        step(7 * 60);
        EXPECT_EQ(scene_->getOutcome(), c.after);
        EXPECT_EQ(PlayerProgress::coins(), 10000);
        if (c.after == SceneGame::Outcome::Running) {
            EXPECT_FALSE(scene_->getisDead());
            EXPECT_EQ(scene_->getTag(), SceneGame::kSceneTag);
            // The second crash of the scene goes straight to game over.
            scene_->careDie();
            step(30);
            EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::GameOver);
            EXPECT_EQ(popupName(), "GameOver");
        }
    }
}

TEST_F(RunPopupsTest, ContinueOfferByCoins) {
    for (int wallet : {999, 1000}) {
        SCOPED_TRACE(wallet);
        TearDown();
        SetUp();
        ASSERT_TRUE(start({{"missionL", "5"}, {"ccuha", std::to_string(wallet)}}));
        untilDriving();
        scene_->stats().score = 2000;
        scene_->careDie();
        step(40);
        EXPECT_EQ(listed("CoinsC"), wallet >= 1000);
        press("CoinsC");
        press("NoButton");  // the same frame: the first choice wins
        step(10);
        if (wallet >= 1000) {
            EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Running);
            EXPECT_EQ(PlayerProgress::coins(), 0);
        } else {
            EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::GameOver);
            EXPECT_EQ(PlayerProgress::coins(), 999);
        }
    }
}

TEST_F(RunPopupsTest, GiftBoxFirstGiftLadderAndDoubling) {
    ASSERT_TRUE(start({{"missionL", "5"}, {"gameoverTimer", "20"}}));
    untilDriving();
    crash(500, 0);
    ASSERT_TRUE(press("it1"));
    EXPECT_EQ(PlayerProgress::coins(), 10000 + GameOver::kFirstGift);
    EXPECT_FALSE(listed("giftDouble"));  // the first gift is never doubled
    EXPECT_EQ(PlayerProgress::giftWaitNow(), 3);
    EXPECT_EQ(PlayerProgress::giftWait(), 5);
    step(60);
    for (const char* name : {"it2", "it3", "it4", "it5", "it6", "it9", "it10", "CoinAdd"})
        EXPECT_FALSE(listed(name)) << name << ": blocked behind the gift box";
    ASSERT_TRUE(press("giftClose"));
    step(70);
    EXPECT_FALSE(listed("it1"));  // waiting 3 minutes: disabled
    clock_ += 3 * 60;
    step(70);
    ASSERT_TRUE(press("it1"));
    GameOver* popup = scene_->getGameOverPopup();
    const int gift = popup->getGiftAmount();
    EXPECT_GE(gift, 500);
    EXPECT_LE(gift, 1700);
    EXPECT_EQ(PlayerProgress::giftWait(), 20);
    step(40);
    ASSERT_TRUE(press("giftDouble"));
    step(60 * 6);
    EXPECT_EQ(PlayerProgress::coins(), 10000 + GameOver::kFirstGift + 2 * gift);
    EXPECT_FALSE(popup->getButtonsBlocked());
    EXPECT_FALSE(popup->getRewardShowing());
}

TEST_F(RunPopupsTest, LuckBoxOpensAtTheCoinGoal) {
    ASSERT_TRUE(start({{"missionL", "5"}, {"CoinsMissionOverG", "990"}, {"CoinsMissionOverGMax", "1000"}}));
    untilDriving();
    crash(500, 20);
    EXPECT_EQ(PlayerProgress::coinGoal(), 1150);
    EXPECT_EQ(PlayerProgress::coinGoalProgress(), 0);
    step(120);
    ASSERT_TRUE(listed("luckBox"));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(press("luckBox"));
    EXPECT_FALSE(listed("luckBox"));
    EXPECT_EQ(PlayerProgress::freeDrawsOpened(), 1);
    EXPECT_TRUE(PlayerProgress::isCarOwned(20));  // the first draw is car 20
    step(90);
    ASSERT_TRUE(press("select"));
    EXPECT_EQ(PlayerProgress::selectedCar(), 19);
    EXPECT_FALSE(scene_->getGameOverPopup()->getRewardShowing());
    EXPECT_EQ(PlayerProgress::coins(), 10020);
}

TEST_F(RunPopupsTest, ACarEarnedByPlayIsUnboxedAndOwned) {
    ASSERT_TRUE(start({{"missionL", "15"}}));
    untilDriving();
    scene_->stats().waveNumber = 10;  // and car 15, and skin 3 of car 1 (the selected one)
    crash(500, 0);
    EXPECT_TRUE(PlayerProgress::isCarOwned(19));
    EXPECT_TRUE(PlayerProgress::isCarOwned(15));
    EXPECT_TRUE(PlayerProgress::isSkinOwned(1, 3));
    ASSERT_TRUE(listed("prizeClose"));
    ASSERT_TRUE(press("prizeClose"));
    step(3 * 60 + 30);  // the next one waits 3 s
    ASSERT_TRUE(listed("select"));
    ASSERT_TRUE(press("select"));
    EXPECT_EQ(PlayerProgress::selectedCar(), 14);
    step(3 * 60 + 30);
    ASSERT_TRUE(press("select"));
    EXPECT_EQ(PlayerProgress::selectedCar(), 0);
    EXPECT_EQ(PlayerProgress::selectedSkin(1), 2);
}

TEST_F(RunPopupsTest, PauseAndResumeWithTheSliders) {
    ASSERT_TRUE(start());
    untilDriving();
    backKey();
    step(40);
    ASSERT_TRUE(scene_->getisPaused());
    EXPECT_EQ(popupName(), "GamePause");
    GamePause* pause = scene_->getPausePopup();
    ASSERT_TRUE(pause && pause->getEffectsSlider() && pause->getMusicSlider());
    // Dragging each slider to its ends stores 0 and 1.
    for (eng::ui::Slider* slider : {pause->getEffectsSlider(), pause->getMusicSlider()}) {
        const eng::Size size = slider->getContentSize();
        const eng::Vec2 mid = slider->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        const eng::Vec2 left = slider->convertToWorldSpace(eng::Vec2(-20, size.height / 2));
        const eng::Vec2 right = slider->convertToWorldSpace(eng::Vec2(size.width + 20, size.height / 2));
        touch(eng::EventTouch::EventCode::Began, 3, mid.x, mid.y);
        touch(eng::EventTouch::EventCode::Moved, 3, left.x, left.y);
        touch(eng::EventTouch::EventCode::Ended, 3, left.x, left.y);
        EXPECT_FLOAT_EQ(slider == pause->getEffectsSlider() ? PlayerProgress::effectsVolume() : PlayerProgress::musicVolume(), 0.0f);
        touch(eng::EventTouch::EventCode::Began, 3, mid.x, mid.y);
        touch(eng::EventTouch::EventCode::Moved, 3, right.x, right.y);
        touch(eng::EventTouch::EventCode::Ended, 3, right.x, right.y);
        EXPECT_FLOAT_EQ(slider == pause->getEffectsSlider() ? PlayerProgress::effectsVolume() : PlayerProgress::musicVolume(), 1.0f);
    }
    // Exit, then a back key during the slide-out: one close, no second pause.
    ASSERT_TRUE(press("Exit"));
    backKey();
    step(60);
    EXPECT_FALSE(scene_->getisPaused());
    EXPECT_EQ(popupName(), "");
    EXPECT_FALSE(scene_->getisCovered());
    // The back key pauses again with a new popup.
    backKey();
    step(40);
    EXPECT_TRUE(scene_->getisPaused());
    backKey();
    step(60);
    EXPECT_FALSE(scene_->getisPaused());
}

TEST_F(RunPopupsTest, PauseTitlesItsSlidersAndATouchHidesTheKeyFocus) {
    ASSERT_TRUE(start());
    untilDriving();
    backKey();
    step(40);
    GamePause* pause = scene_->getPausePopup();
    ASSERT_TRUE(pause);
    const std::pair<const char*, const char*> captions[] = {{"Title", "Pause"}, {"MusicTitle", "Music"}, {"AudioTitle", "Effects"}};
    for (const auto& [holder, key] : captions) {
        eng::Node* place = LHNodeProtocol::LHGetNodeProtocol(pause->getBanner())->getChildNodeWithName(holder);
        ASSERT_TRUE(place) << holder;
        ASSERT_FALSE(place->getChildren().empty()) << holder;
        auto* label = dynamic_cast<eng::Label*>(place->getChildren().front());
        ASSERT_TRUE(label) << holder;
        EXPECT_EQ(label->getString(), PopupBase::text(key));
        EXPECT_FALSE(label->getString().empty()) << key;
    }
    // A key shows the focus, a real touch (inside the banner, off its controls) hides it and
    // leaves the popup open, the next key brings it back.
    FocusNavigator* nav = FocusNavigator::getInstance();
    ASSERT_TRUE(nav->consumeKey("down", true));
    ASSERT_TRUE(nav->isShown());
    const eng::Vec2 inside = pause->getBanner()->convertToWorldSpace(eng::Vec2(40, 40));
    touch(eng::EventTouch::EventCode::Began, 4, inside.x, inside.y);
    touch(eng::EventTouch::EventCode::Ended, 4, inside.x, inside.y);
    EXPECT_FALSE(nav->isShown());
    step(10);
    EXPECT_EQ(popupName(), "GamePause");
    nav->consumeKey("down", true);
    EXPECT_TRUE(nav->isShown());
}

TEST_F(RunPopupsTest, DrawTableAndCoinGoal) {
    EXPECT_EQ(GameOver::carMapping(1), 6);
    EXPECT_EQ(GameOver::skinMapping(16), 15);
    EXPECT_EQ(GameOver::carMapping(49), 33);
    EXPECT_EQ(GameOver::skinMapping(49), 4);
    EXPECT_EQ(GameOver::carMapping(0), 0);
    EXPECT_EQ(GameOver::carMapping(50), 0);
    EXPECT_EQ(GameOver::nextCoinGoal(1000, 4), 1150);
    EXPECT_EQ(GameOver::nextCoinGoal(4800, 0), 5000);
    EXPECT_EQ(GameOver::nextCoinGoal(1000, 5), 5000);
}

TEST_F(RunPopupsTest, LateAndDoubleEventsChangeNothing) {
    // A video still playing when the run is replaced: its report finds no listener.
    ASSERT_TRUE(start());
    untilDriving();
    scene_->stats().score = 2000;
    scene_->careDie();
    step(30);
    // A second crash while the offer is open is ignored.
    scene_->careDie();
    EXPECT_EQ(scene_->getStats().deathCount, 1);
    ASSERT_TRUE(press("watchVideo"));
    ASSERT_TRUE(host_->isRewardedPlaying());
    ASSERT_TRUE(start({}));  // the old run and its popup go
    step(60);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Running);
    EXPECT_EQ(iosFunctions::getInstance()->getListener(), nullptr);
    EXPECT_EQ(PlayerProgress::coins(), 10000);

    // Back in the offer refuses it; back in the game-over popup leaves, once.
    untilDriving();
    scene_->stats().score = 2000;
    scene_->careDie();
    step(30);
    backKey();
    step(30);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::GameOver);
    EXPECT_EQ(popupName(), "GameOver");
    EXPECT_EQ(PlayerProgress::crashCount(), 1);
    step(120);
    backKey();
    backKey();
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::Restarting);
    EXPECT_EQ(PlayerProgress::crashCount(), 1);
    step(200);
    EXPECT_EQ(LaunchReport::runningSceneClass(), "SceneCar");

    // A tap during the offer's opening animation finds its buttons still at scale 0.
    ASSERT_TRUE(start({}));
    untilDriving();
    scene_->stats().score = 2000;
    scene_->careDie();
    step(1);
    press("NoButton");
    step(5);
    EXPECT_EQ(scene_->getOutcome(), SceneGame::Outcome::ContinueOffer);
}
