// The garage, the upgrade scene, the shops and the one purchase path, driven through their
// buttons, keys and focus as a player would.
#include <sys/wait.h>
#include <unistd.h>

#include "tests/popups/PopupTestSupport.h"

#include "tests/engine_base/LogCapture.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Slider.h"
#include "game/app/ContentNames.h"
#include "game/garage/CarStats.h"
#include "engine/ui/ListView.h"
#include "game/garage/GameCoinsShop.h"
#include "game/garage/GameShop.h"
#include "game/garage/GarageTables.h"
#include "game/garage/Purchase.h"
#include "game/garage/SceneCar.h"
#include "game/garage/SceneUpgrade.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameFreeMess.h"
#include "game/popups/GameSettings.h"
#include "game/popups/MessageBoxF.h"
#include "game/popups/PopupBase.h"
#include "platform/EasyJNI.h"
#include "platform/HostActivity.h"
#include "platform/PlayServicesPlugin.h"

namespace {

// Each helper builds a scene, keeps a counted reference to it in the fixture, runs it on the
// director and steps two frames. A test then acts on the scene and reads the outcome from
// PlayerProgress and the scene's getters. Tests that build several scenes in a loop drop the
// reference, reset the director and clear the autorelease pool at the end of each pass, so the
// next scene starts without the previous one.
class GarageTest : public PopupTest {
protected:
    // The fixture lets go of its scenes before the base class tears down the rest. The hook is
    // static state of Purchase, so one left set would act on purchases made by later tests in the
    // same process.
    void TearDown() override {
        garage_.reset();
        upgrade_.reset();
        Purchase::setBetweenWritesHook(nullptr);
        PopupTest::TearDown();
    }
    // Returns a borrowed pointer that lives as long as garage_ holds the scene; a second call or a
    // reset ends that. EXPECT is used because gtest's ASSERT macros need a void function, so a
    // failed creation is recorded here and the caller must still check for null.
    SceneCar* garage() {
        garage_ = SceneCar::createScene();
        EXPECT_TRUE(garage_);
        if (!garage_) return nullptr;
        eng::Director::getInstance()->runWithScene(garage_.get());
        frames(2);
        return garage_.get();
    }
    // The scene takes no car as an argument. A test picks one beforehand through
    // PlayerProgress::setSelectedCar, which counts from 0, so 29 opens car 30. The returned
    // pointer is borrowed from upgrade_ as in garage().
    SceneUpgrade* upgrade() {
        upgrade_ = SceneUpgrade::createScene();
        EXPECT_TRUE(upgrade_);
        if (!upgrade_) return nullptr;
        eng::Director::getInstance()->runWithScene(upgrade_.get());
        frames(2);
        return upgrade_.get();
    }
    // Centres car c (keys, one car a press) and lets the list settle.
    void centreCar(SceneCar* scene, int car) {
        // The longest way through 33 items is 32 presses, so 40 is enough for any car and a list
        // that refuses to move ends in a failed check instead of an endless loop. The frames after
        // each press let the scroll finish before the centre is read again.
        for (int guard = 0; guard < 40 && scene->getCentredCar() != car; ++guard) {
            if (scene->getCentredCar() < car) scene->RightUI();
            else scene->LiftUI();
            frames(30);
        }
        // A fatal failure here returns from this helper only; the calling test carries on with
        // whichever car is centred.
        ASSERT_EQ(scene->getCentredCar(), car);
    }

    eng::RefPtr<SceneCar> garage_;
    eng::RefPtr<SceneUpgrade> upgrade_;
};

TEST_F(GarageTest, ALaunchPastTheTutorialLandsInTheGarage) {
    // Levels 2 and 3 stand on either side of the boundary: 3 is the lowest level that must land in
    // the garage.
    for (int level : {2, 3, 7}) {
        SCOPED_TRACE(level);
        PlayerProgress::setMissionLevel(level);
        eng::Director::getInstance()->runWithScene(Loading::createScene());
        frames(520);
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (level > 2) EXPECT_TRUE(dynamic_cast<SceneCar*>(running));
        else EXPECT_FALSE(dynamic_cast<SceneCar*>(running));
        // The pool is cleared after the director lets go, so objects waiting there for release are
        // gone before the next Loading scene is built.
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(GarageTest, FreshInstallCentresCarOneReadyToPlay) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getTag(), 22);
    EXPECT_EQ(scene->getCentredCar(), 1);
    EXPECT_TRUE(scene->isCentredOwned());
    EXPECT_TRUE(scene->getPlayButton()->isEnabled());
    EXPECT_FALSE(scene->getBuyButton()->isVisible());
    EXPECT_FALSE(scene->getSecondButton()->isVisible());
    EXPECT_EQ(scene->getCoinLabel()->getString(), "10000");
    EXPECT_EQ(scene->getCarList()->getItems().size(), 33u);
}

TEST_F(GarageTest, CentredCarBecomesSelectedOnlyWhenOwned) {
    // Car 1 is owned on a fresh install and car 3 is granted here, which leaves car 2 between them
    // as the locked one.
    PlayerProgress::setCarOwned(3, true);
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    centreCar(scene, 2);
    EXPECT_FALSE(scene->isCentredOwned());
    EXPECT_EQ(scene->getUnlockKind(), GarageTables::kFreeReward);
    EXPECT_FALSE(scene->getPlayButton()->isEnabled());
    EXPECT_TRUE(scene->getBuyButton()->isVisible());
    // Cars are centred by number from 1 but stored from 0. Passing over locked car 2 leaves the
    // stored 0, which is car 1, and centring car 3 stores 2.
    EXPECT_EQ(PlayerProgress::selectedCar(), 0);
    centreCar(scene, 3);
    EXPECT_TRUE(scene->isCentredOwned());
    EXPECT_EQ(PlayerProgress::selectedCar(), 2);
}

TEST_F(GarageTest, BuyingACarWithAndWithoutEnoughCoins) {
    struct Case {
        int coins;
        bool bought;
    };
    // Car 24 costs 5000. The first case spends the balance down to exactly 0, the second is a
    // single coin short and must leave the balance, the ownership and the selection alone.
    for (const Case& c : {Case{5000, true}, Case{4999, false}}) {
        SCOPED_TRACE(c.coins);
        PlayerProgress::setCoins(c.coins);
        // Progress survives from one pass to the next, and the first pass buys and selects this
        // car, so both are put back before the garage is built.
        PlayerProgress::setCarOwned(24, false);
        PlayerProgress::setSelectedCar(0);
        SceneCar* scene = garage();
        ASSERT_TRUE(scene);
        centreCar(scene, 24);
        EXPECT_EQ(scene->getUnlockKind(), GarageTables::kCoins);
        tap(scene->getBuyButton());
        EXPECT_EQ(PlayerProgress::coins(), c.bought ? 0 : c.coins);
        EXPECT_EQ(PlayerProgress::isCarOwned(24), c.bought);
        EXPECT_EQ(PlayerProgress::selectedCar(), c.bought ? 23 : 0);
        EXPECT_EQ(scene->getisCovered(), !c.bought);  // short: the free-coins popup
        if (!c.bought) {
            EXPECT_TRUE(dynamic_cast<GameCoinsShop*>(PopupBase::topPopupOn(scene)));
        }
        if (c.bought) {
            frames(150);  // behind the overlay into the upgrade scene of car 24
            auto* next = dynamic_cast<SceneUpgrade*>(eng::Director::getInstance()->getRunningScene());
            ASSERT_TRUE(next);
            EXPECT_EQ(next->getCar(), 24);
        }
        // The director may already be running the upgrade scene, but the fixture still holds the
        // garage, so its reference has to be dropped separately.
        garage_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(GarageTest, UnlockKindsOfTheList) {
    struct Case {
        int car, kind, price;
    };
    // Kinds are written as raw numbers. Together with the tests above, kind 2 is kCoins (car 24)
    // and kind 4 is kFreeReward (car 2). In these rows a price other than 0 goes with kind 2
    // alone.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 4, 0}, Case{3, 3, 0}, Case{4, 2, 20000}, Case{6, 1, 0}, Case{14, 0, 0},
                          Case{15, 1, 0}, Case{24, 2, 5000}, Case{33, 2, 5000}, Case{13, 2, 30000}}) {
        EXPECT_EQ(GarageTables::unlockKind(c.car), c.kind) << c.car;
        EXPECT_EQ(GarageTables::carPrice(c.car), c.price) << c.car;
    }
}

// A kill between the balance write and the item's leaves both as they were; after the
// purchase both are new.
TEST_F(GarageTest, PurchaseKilledBetweenTheWritesChangesNothing) {
    // The purchase runs in a forked child because the simulated kill ends the whole process. The
    // child's memory is a copy, so the parent can learn the result only from what reached the
    // store.
    for (bool killBetween : {true, false}) {
        SCOPED_TRACE(killBetween);
        PlayerProgress::setCoins(20000);
        PlayerProgress::setCharacterUnlocked(5, false);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit skips exit handlers and static destructors, so nothing buffered gets written
            // on the way out, as with a real kill. The hook fires after the balance write and
            // before the callback that unlocks the character.
            if (killBetween) Purchase::setBetweenWritesHook([] { _exit(0); });
            Purchase::buy(10000, "buy_avatar", [] { PlayerProgress::setCharacterUnlocked(5, true); });
            // A quit that ends normally flushes the store; _exit does not.
            eng::UserDefault::getInstance().flush();
            // The child must leave here, or it would return into the test runner and go on with
            // the remaining tests beside the parent.
            _exit(0);
        }
        int status = 0;
        // The child has to be finished before the reload, otherwise the parent could read the
        // store before the purchase reached it.
        waitpid(child, &status, 0);
        // The parent's memory still has the values from before the fork. Reloading replaces them
        // with the stored ones: 20000 and locked after the kill, 10000 and unlocked after the full
        // purchase.
        eng::UserDefault::getInstance().reload();
        EXPECT_EQ(PlayerProgress::coins(), killBetween ? 20000 : 10000);
        EXPECT_EQ(PlayerProgress::isCharacterUnlocked(5), !killBetween);
    }
}

TEST_F(GarageTest, UpgradesCostInTurnAndStopAtTheLastLevel) {
    PlayerProgress::setCoins(40000);
    SceneUpgrade* scene = upgrade();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getTag(), 222);
    EXPECT_EQ(scene->getCar(), 1);
    EXPECT_EQ(scene->getLevelLabel()->getString(), "1/4");
    int coins = 40000;
    // Levels are stored from 0 and shown from 1, so three purchases lead from 1/4 to 4/4. The
    // prices add up to 35000, and 5000 of the 40000 coins remain.
    for (int price : {2500, 7500, 25000}) {
        EXPECT_EQ(scene->getPriceLabel()->getString(), std::to_string(price));
        tap(scene->getUpgradeButton());
        coins -= price;
        EXPECT_EQ(PlayerProgress::coins(), coins);
        // The price label is compared at the top of the next pass, so the scene gets a few frames
        // to show the next level's price.
        frames(5);
    }
    EXPECT_EQ(PlayerProgress::carLevel(1, 1), 3);
    EXPECT_EQ(scene->getLevelLabel()->getString(), "4/4");
    EXPECT_FALSE(scene->getUpgradeButton()->isVisible());
    EXPECT_EQ(scene->getCoinLabel()->getString(), std::to_string(coins));
    frames(120);  // the bars reach the stats of level 3
    // The bar maps speeds from 13 to 30 onto 0 to 100 percent, so a speed of 21.5 would fill half
    // of it. The tolerance allows for a bar that moves to its value over several frames.
    EXPECT_NEAR(scene->getBar(0)->getPercentage(), (getCarSpeed(1, 1) - 13.0f) / 17.0f * 100.0f, 0.5f);
}

TEST_F(GarageTest, UpgradeShortOfCoinsOpensTheFreeCoins) {
    // The first upgrade costs 2500, so this is one coin short.
    PlayerProgress::setCoins(2499);
    SceneUpgrade* scene = upgrade();
    ASSERT_TRUE(scene);
    tap(scene->getUpgradeButton());
    EXPECT_EQ(PlayerProgress::coins(), 2499);
    EXPECT_EQ(PlayerProgress::carLevel(1, 1), 0);
    EXPECT_TRUE(dynamic_cast<GameCoinsShop*>(PopupBase::topPopupOn(scene)));
}

TEST_F(GarageTest, SkinsBoughtThroughEitherButtonAtTheirOwnPrice) {
    struct Case {
        int car, skin, mode, price;
    };
    // The two cases take different buttons: car 30 pays 40000 through the first and keeps 60000,
    // car 28 pays 60000 through the second and keeps 40000.
    for (const Case& c : {Case{30, 2, GarageTables::kCoinsFirst, 40000}, Case{28, 2, GarageTables::kCoinsSecond, 60000}}) {
        SCOPED_TRACE(c.car);
        PlayerProgress::setCoins(100000);
        PlayerProgress::setCarOwned(c.car, true);
        PlayerProgress::setSelectedCar(c.car - 1);
        SceneUpgrade* scene = upgrade();
        ASSERT_TRUE(scene);
        // List items count from 0, so skin 2 is item 1. The two half-way anchors line up the
        // middle of the item with the middle of the list, which makes it the centred skin once the
        // frames have run.
        scene->getSkinList()->jumpToItem(static_cast<size_t>(c.skin - 1), eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
        frames(30);
        ASSERT_EQ(scene->getSkin(), c.skin);
        EXPECT_EQ(scene->getBuyMode(), c.mode);
        tap(c.mode == GarageTables::kCoinsFirst ? scene->getBuyButton() : scene->getBuyButton2());
        EXPECT_EQ(PlayerProgress::coins(), 100000 - c.price);
        EXPECT_TRUE(PlayerProgress::isSkinOwned(c.car, c.skin));
        // The selected skin is stored from 0 while ownership uses the number from 1, so buying
        // skin 2 stores 1.
        EXPECT_EQ(PlayerProgress::selectedSkin(c.car), c.skin - 1);
        upgrade_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(GarageTest, LeavingWithALockedSkinCentredKeepsTheSelectedSkin) {
    PlayerProgress::setCarOwned(30, true);
    PlayerProgress::setSelectedCar(29);
    SceneUpgrade* scene = upgrade();
    ASSERT_TRUE(scene);
    // Item 2 is skin 3. Being centred must not be enough to select it, since it was never bought.
    scene->getSkinList()->jumpToItem(2, eng::Vec2(0.5f, 0.5f), eng::Vec2(0.5f, 0.5f));
    frames(30);
    ASSERT_EQ(scene->getSkin(), 3);
    key(eng::EventKeyboard::KeyCode::Back);
    // The stored value is read right after the key, before the frames that the change of scene
    // takes. 0 stands for skin 1.
    EXPECT_EQ(PlayerProgress::selectedSkin(30), 0);
    frames(150);
    EXPECT_TRUE(dynamic_cast<SceneCar*>(eng::Director::getInstance()->getRunningScene()));
}

TEST_F(GarageTest, SkinPricesOfBothButtons) {
    // The second button's label price and its charged price are separate values. Car 28 skin 2 is
    // labelled 20000 and charged 60000, car 12 skin 4 is labelled 40000 and charged 20000, so
    // changing one does not change the other.
    EXPECT_EQ(GarageTables::skinLabelPrice2(28, 2), 20000);
    EXPECT_EQ(GarageTables::skinPrice2(28, 2), 60000);
    EXPECT_EQ(GarageTables::skinLabelPrice2(12, 4), 40000);
    EXPECT_EQ(GarageTables::skinPrice2(12, 4), 20000);
    EXPECT_EQ(GarageTables::skinPrice(27, 3), 90000);
    EXPECT_EQ(GarageTables::skinRoute(27, 2).mode, GarageTables::kChallenge);
    EXPECT_EQ(GarageTables::skinRoute(27, 2).target, 10);
    // The same pair, car 9 and skin 2, is also refused by GameFreeMess::open in the shares test.
    EXPECT_EQ(GarageTables::skinRoute(9, 2).mode, GarageTables::kNotOffered);
}

TEST_F(GarageTest, ShopUpgradesEffectsAndCharacters) {
    // The shop is opened on a bare host scene that carries tag 22, the garage's own tag, so no
    // garage has to be built.
    PopupHostScene* scene = host(22);
    PlayerProgress::setCoins(40000);
    PlayerProgress::setMagnetLevel(5);
    GameShop* shop = GameShop::open(scene);
    ASSERT_TRUE(shop);
    frames(60);
    // Pages count from 0 and tabs from 1: the shop opens on index 1, and tab 3 at the end of the
    // test leads to index 2.
    EXPECT_EQ(shop->getPageView()->getCurrentPageIndex(), 1);
    // The step from magnet level 5 to 6 costs 32000, which leaves 8000 of 40000. Level 6 is the
    // last, so the button must be disabled afterwards.
    tap(shop->getUpgradeButton(1));
    EXPECT_EQ(PlayerProgress::magnetLevel(), 6);
    EXPECT_EQ(PlayerProgress::coins(), 8000);
    EXPECT_FALSE(shop->getUpgradeButton(1)->isEnabled());
    // Effect 3 shows 30000 and charges 50000.
    PlayerProgress::setCoins(40000);
    // The handler is called directly because the pager is still on another page. A balance of
    // 40000 lies between the shown and the charged price, so the refusal proves that the charged
    // one decides.
    shop->page3UI(shop->getEffectButton(3));
    EXPECT_FALSE(PlayerProgress::isEffectUnlocked(3));
    EXPECT_EQ(PlayerProgress::coins(), 40000);
    shop->page1UI(shop->getCharacterButton(2));  // 1000, bought and selected
    EXPECT_TRUE(PlayerProgress::isCharacterUnlocked(2));
    EXPECT_EQ(PlayerProgress::selectedCharacter(), 2);
    EXPECT_EQ(PlayerProgress::coins(), 39000);
    // The shop keeps track of the button marked as selected, and it must follow the character that
    // was just bought.
    EXPECT_EQ(shop->getSelectedCharButton(), shop->getCharacterButton(2));
    shop->page1UI(shop->getCharacterButton(1));  // owned: selected, nothing spent
    EXPECT_EQ(PlayerProgress::selectedCharacter(), 1);
    EXPECT_EQ(PlayerProgress::coins(), 39000);
    tap(shop->getTab(3));
    frames(30);
    EXPECT_EQ(shop->getPageView()->getCurrentPageIndex(), 2);
}

TEST_F(GarageTest, FreeCoinsByVideoRaiseBalanceAndLabel) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    GameCoinsShop* shop = GameCoinsShop::open(scene);
    ASSERT_TRUE(shop);
    frames(60);
    // The item shows its price and amount on the anchors the button took over from the sprite.
    ASSERT_TRUE(shop->getItemButton());
    // Exactly one child label may read 500, the same amount that a watched video adds below.
    int labels = 0;
    for (eng::Node* child : shop->getItemButton()->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child)) labels += label->getString() == "500" ? 1 : 0;
    EXPECT_EQ(labels, 1);
    // Reporting 0 first and 1 second makes the total telling: 10500 means that the unfinished
    // video added nothing and the finished one added 500 once.
    for (int watched : {0, 1}) shop->didFinshWatchingVideo(watched);
    EXPECT_EQ(PlayerProgress::coins(), 10500);
    EXPECT_EQ(scene->getCoinLabel()->getString(), "10500");
    EXPECT_FALSE(shop->isBusy());
}

// Free coins through the host's rewarded video, for each outcome the host can report.
TEST_F(GarageTest, FreeCoinsForEachVideoOutcome) {
    using Outcome = HostActivity::AdOutcome;
    // Coins is the balance expected afterwards from a start of 10000, so only the watched outcome
    // ends higher.
    struct Case {
        Outcome outcome;
        int coins;
    };
    HostActivity* activity = HostActivity::getInstance();
    // The host activity must be installed before the bridge call below can reach it, and a length
    // of zero seconds keeps the video from slowing the test.
    activity->install();
    activity->setVideoSeconds(0.0f);
    for (const Case& c : {Case{Outcome::Watched, 10500}, Case{Outcome::Skipped, 10000}, Case{Outcome::Failed, 10000},
                          Case{Outcome::None, 10000}}) {
        SCOPED_TRACE(HostActivity::adOutcomeName(c.outcome));
        PlayerProgress::setCoins(10000);
        // The outcome is set before the load, so both loading and showing the video run under it.
        activity->setAdOutcome(c.outcome);
        EasyJNI::callStaticVoidMethod(HostActivity::kClassName, "loadRewardedVideo");
        // The load has to finish before the shop is used. The wait is capped at five seconds, so a
        // stuck host fails the test instead of hanging it.
        ASSERT_TRUE(activity->waitUntilIdle(std::chrono::seconds(5)));
        SceneCar* scene = garage();
        ASSERT_TRUE(scene);
        GameCoinsShop* shop = GameCoinsShop::open(scene);
        ASSERT_TRUE(shop);
        frames(60);
        tap(shop->getItemButton());
        ASSERT_TRUE(activity->waitUntilIdle(std::chrono::seconds(5)));
        // The host being idle means only that its side is finished; these frames give the game
        // time to act on the report before balance and label are read.
        frames(3);
        EXPECT_EQ(PlayerProgress::coins(), c.coins);
        EXPECT_EQ(scene->getCoinLabel()->getString(), std::to_string(c.coins));
        EXPECT_FALSE(shop->isBusy());  // usable again, whatever came back
        garage_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
    // The instance is shared by the whole process, so it is destroyed to keep its outcome and
    // timing settings out of other tests.
    HostActivity::destroyInstance();
}

TEST_F(GarageTest, EverySixthVisitShowsAnInterstitial) {
    HostActivity* activity = HostActivity::getInstance();
    activity->install();
    activity->setInterstitialSeconds(0.0f);
    // Starting from a stored count of 4, the three garages below are visits 5, 6 and 7, one on
    // each side of the sixth.
    PlayerProgress::setGarageEntries(4);
    for (int visit = 5; visit <= 7; ++visit) {
        SCOPED_TRACE(visit);
        // The host's counter keeps growing over the loop, so each visit is judged by the
        // difference.
        const int before = activity->getCounters().interstitialsShown;
        ASSERT_TRUE(garage());
        ASSERT_TRUE(activity->waitUntilIdle(std::chrono::seconds(5)));
        EXPECT_EQ(activity->getCounters().interstitialsShown - before, visit == 6 ? 1 : 0);
        // The sixth visit sets the stored count back to 0 and counting starts again, so the values
        // after the three visits are 5, 0 and 1.
        EXPECT_EQ(PlayerProgress::garageEntries(), visit == 6 ? 0 : visit % 6);
        garage_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
    HostActivity::destroyInstance();
}

TEST_F(GarageTest, MultiplayerNeedsTheCurrentVersionThenSearchesAndShowsTheVersusScreen) {
    // The plugin is initialised and signed in before the button is tapped, so the version is the
    // only thing that can hold back the first tap.
    PlayServicesPlugin::getInstance()->init();
    PlayServicesPlugin::getInstance()->signin();
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    DataShared::getInstance()->remoteVersion = "0.99v";
    tap(scene->getMultiButton());
    EXPECT_FALSE(scene->isButtonsBlocked());  // an outdated build only gets the message box
    DataShared::getInstance()->remoteVersion = SceneCar::kBuildVersion;
    tap(scene->getMultiButton());
    EXPECT_TRUE(scene->isButtonsBlocked());
    frames(200);
    EXPECT_FALSE(scene->isButtonsBlocked());  // a search that found nobody: the garage as it was
    // The search finds nobody, so the start of a match is reported by hand to reach the versus
    // screen, which must be gone again 200 frames later.
    scene->matchStarted();
    EXPECT_TRUE(scene->isButtonsBlocked());
    EXPECT_TRUE(scene->getUINode()->getChildByName("Versus"));
    frames(200);
    EXPECT_FALSE(scene->getUINode()->getChildByName("Versus"));
    // The version lives in a shared singleton and would otherwise be seen by the tests that
    // follow.
    DataShared::getInstance()->remoteVersion.clear();
}

TEST_F(GarageTest, SettingsLanguageVolumesAndPraiseWords) {
    // Language 14 is the last one, so a single change must wrap round to 1. The shared language
    // file is updated before the garage is built, because the settings start from the current
    // language.
    PlayerProgress::setGameLanguage(14);
    DataShared::getInstance()->updateLangFile();
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    GameSettings* settings = GameSettings::open(scene);
    ASSERT_TRUE(settings);
    frames(60);
    EXPECT_EQ(settings->getLangNumber(), 14);
    settings->changeLang();
    EXPECT_EQ(settings->getLangNumber(), 1);
    EXPECT_EQ(settings->getLangButton()->getNormalFile(), "lb-EN");
    // The switch is checked against its earlier value, so the test does not depend on the default.
    const bool words = PlayerProgress::praiseWords();
    tap(settings->getCheersButton());
    EXPECT_EQ(PlayerProgress::praiseWords(), !words);
    // The handler is called by hand after the value is set, since the test makes no drag that
    // would trigger it.
    settings->getMusicSlider()->setValue(0);
    settings->slideCallbackMusic(settings->getMusicSlider());
    EXPECT_FLOAT_EQ(PlayerProgress::musicVolume(), 0.0f);
    // Closing is what stores the chosen language; changeLang by itself only moves the number held
    // by the popup, as the round trip test below shows.
    key(eng::EventKeyboard::KeyCode::Escape);
    EXPECT_EQ(PlayerProgress::gameLanguage(), 1);
    EXPECT_EQ(DataShared::getInstance()->languageId, 1);
    frames(200);  // a new garage in the new language
    EXPECT_TRUE(dynamic_cast<SceneCar*>(eng::Director::getInstance()->getRunningScene()));
}

TEST_F(GarageTest, RatingYesRemembersAndCloses) {
    PopupHostScene* scene = host(21);
    MessageBoxF* box = MessageBoxF::open(scene, MessageBoxF::kRateKind);
    ASSERT_TRUE(box);
    frames(60);
    tap(box->getYesButton());
    // The rating is checked before the closing frames run, so the tap itself has to store it.
    EXPECT_TRUE(PlayerProgress::ratedTheGame());
    frames(60);
    EXPECT_FALSE(scene->getisCovered());
}

TEST_F(GarageTest, KeysMoveAlongTheListAndFocusPressesPlay) {
    PlayerProgress::setCarOwned(2, true);
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    FocusNavigator* nav = FocusNavigator::getInstance();
    EXPECT_TRUE(nav->wantsKeys());
    EXPECT_TRUE(nav->consumeKey("right", true));
    frames(40);
    EXPECT_EQ(scene->getCentredCar(), 2);
    nav->consumeKey("left", true);
    frames(40);
    EXPECT_EQ(scene->getCentredCar(), 1);
    // Down from the centred car reaches the banner's buttons, never a hidden one.
    nav->consumeKey("down", true);
    // The check comes before each press, so the walk stops on the play button and does not step
    // past it. With the press above, the button must be reached within four.
    for (int i = 0; i < 3 && nav->getFocused() != scene->getPlayButton(); ++i) nav->consumeKey("down", true);
    ASSERT_EQ(nav->getFocused(), scene->getPlayButton());
    EXPECT_NE(nav->getFocused(), scene->getBuyButton());
    nav->consumeKey("return", true);
    EXPECT_TRUE(scene->isButtonsBlocked());  // leaving for a run
    // The focus list is gathered from the tappable buttons, and a hidden one among them would let
    // a key press something the player cannot see.
    for (const auto& info : FocusNavigator::tappableButtons()) EXPECT_TRUE(info.widget->isVisible());
}

TEST_F(GarageTest, EveryLanguageLabelsTheGarageInItsTextAndFont) {
    for (int lang = 1; lang <= DataShared::kLanguageCount; ++lang) {
        SCOPED_TRACE(lang);
        // Language and shared texts are switched before the garage exists, so its labels are
        // created from the texts and the font they are then compared with.
        PlayerProgress::setGameLanguage(lang);
        DataShared* shared = DataShared::getInstance();
        shared->updateLangFile();
        SceneCar* scene = garage();
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->getPlayLabel()->getString(), shared->getTextName("singleP"));
        EXPECT_EQ(scene->getPlayLabel()->getFontFile(), shared->fontFile);
        // The text is looked up by this exact key, so its spelling has to match the language data.
        EXPECT_EQ(scene->getMultiLabel()->getString(), shared->getTextName("mutliP"));
        garage_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(GarageTest, LanguageButtonRoundTripClosesWithoutReload) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    const int lang = DataShared::getInstance()->languageId;
    GameSettings* settings = GameSettings::open(scene);
    ASSERT_TRUE(settings);
    frames(60);
    // Fourteen taps go once through all the languages and end on the one the popup started with.
    for (int i = 0; i < 14; ++i) tap(settings->getLangButton());
    EXPECT_EQ(settings->getLangNumber(), lang);
    tapAt(eng::Vec2(2, 2));  // outside the banner
    frames(60);
    // The stored 0 means that nothing was written: closing with an unchanged language neither
    // saves it nor replaces the running garage, which the pointer comparison below confirms.
    EXPECT_EQ(PlayerProgress::gameLanguage(), 0);
    EXPECT_FALSE(scene->getisCovered());
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
}

TEST_F(GarageTest, FortiethVideoUnlocksTheCarAndLeavesForARun) {
    // One video short of the 40 that unlock car 5 with its skin 1, so a single finished video
    // completes the count.
    PlayerProgress::setSkinVideos(5, 1, 39);
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    centreCar(scene, 5);
    tap(scene->getBuyButton());
    auto* popup = dynamic_cast<GameFreeMess*>(PopupBase::topPopupOn(scene));
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isSharePair());
    popup->didFinshWatchingVideo(0);  // not watched to the end: nothing
    EXPECT_EQ(PlayerProgress::skinVideos(5, 1), 39);
    popup->didFinshWatchingVideo(1);
    EXPECT_EQ(PlayerProgress::skinVideos(5, 1), 40);
    EXPECT_TRUE(PlayerProgress::isCarOwned(5));
    EXPECT_TRUE(PlayerProgress::isSkinOwned(5, 1));
    EXPECT_EQ(PlayerProgress::selectedCar(), 4);
    const std::string label = popup->getMissionLabel()->getString();
    // The words before the count depend on the language, so only the last six characters are
    // compared. The leading space makes sure that the count is exactly 40 and not the tail of a
    // longer number.
    EXPECT_EQ(label.substr(label.size() - 6), " 40/40");
    EXPECT_TRUE(scene->isButtonsBlocked());  // behind the overlay into a run
}

TEST_F(GarageTest, SharesCountEveryReportUntilTheFifth) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    GameFreeMess* popup = GameFreeMess::open(scene, 2, 1);
    ASSERT_TRUE(popup);
    frames(60);
    EXPECT_TRUE(popup->isSharePair());
    // Unlike videos, shares count even when the report is 0, so four taps bring the count to 4 and
    // the car stays locked.
    for (int i = 0; i < 4; ++i) tap(popup->getMissionButton());  // the bridge reports 0 at once
    EXPECT_EQ(PlayerProgress::skinShares(2, 1), 4);
    EXPECT_FALSE(PlayerProgress::isCarOwned(2));
    // The fifth report arrives with 1 and unlocks the car, so both values count as a share.
    popup->didFinshUploadinVideo(1);
    EXPECT_TRUE(PlayerProgress::isCarOwned(2));
    EXPECT_FALSE(GameFreeMess::open(scene, 9, 2));  // not a free reward pair
}

TEST_F(GarageTest, KeysReachTheSettingsSlidersAndTheFirstTouchHidesTheFocus) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    GameSettings* settings = GameSettings::open(scene);
    ASSERT_TRUE(settings);
    frames(60);
    FocusNavigator* nav = FocusNavigator::getInstance();
    EXPECT_TRUE(nav->consumeKey("up", true));
    // The slider's place in the focus order is not assumed: the walk tries up and then down, and
    // stops as soon as the slider has the focus.
    for (const char* k : {"up", "up", "up", "down", "down", "down", "down"}) {
        if (nav->getFocused() == settings->getEffectsSlider()) break;
        nav->consumeKey(k, true);
    }
    ASSERT_EQ(nav->getFocused(), settings->getEffectsSlider());
    const float before = PlayerProgress::effectsVolume();
    nav->consumeKey("left", true);
    // One press to the left lowers the volume by a tenth and stops at 0, so 0.5 becomes 0.4 and
    // 0.05 becomes 0. The tolerance leaves room for a slider that moves in whole hundredths.
    EXPECT_NEAR(PlayerProgress::effectsVolume(), std::max(0.0f, before - 0.1f), 0.011f);
    // Only the popup's controls are reachable while it is open.
    for (const auto& info : FocusNavigator::tappableButtons())
        EXPECT_NE(info.widget, static_cast<eng::ui::Widget*>(scene->getPlayButton()));
    tapAt(eng::Vec2(375, 700));
    EXPECT_FALSE(nav->isShown());
}

TEST_F(GarageTest, EveryCarShowsItsLastSkinWithoutAskingForAMissingFrame) {
    // Each car wears its last skin, so the list composes the highest skin names and the
    // skin count probes one past them.
    for (int c = 1; c <= GarageTables::kCarCount; ++c) {
        // Skins are numbered from 1 without gaps up to this count, and each number must have its
        // own frame; a missing one is reported with its car and skin.
        const int skins = ContentNames::skinCount(c);
        for (int s = 1; s <= skins; ++s)
            EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->findSpriteFrame("CarS-" + std::to_string(c) + "-" + std::to_string(s)))
                << "car " << c << " skin " << s;
        PlayerProgress::setCarOwned(c, true);
        // The selection is stored from 0, so the last of four skins would be stored as 3.
        PlayerProgress::setSelectedSkin(c, skins - 1);
    }
    // Capturing starts after the direct frame lookups above, so only messages from building and
    // scrolling the garage are counted.
    LogCapture log;
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    // Going from car 3 to the last car scrolls through the rest of the list, so the items in
    // between are brought into view as well.
    for (int c : {1, 3, GarageTables::kCarCount}) centreCar(scene, c);
    EXPECT_EQ(log.count("no sprite frame"), 0) << (log.lines().empty() ? "" : log.lines().front());
}

}  // namespace
