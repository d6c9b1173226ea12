// The garage, the upgrade scene, the shops and the one purchase path, driven through their
// buttons, keys and focus as a player would.
#include <sys/wait.h>
#include <unistd.h>

#include "tests/popups/PopupTestSupport.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Slider.h"
#include "game/garage/CarStats.h"
#include "engine/ui/ListView.h"
#include "game/garage/GameCoinsShop.h"
#include "game/garage/GameShop.h"
#include "game/garage/GarageTables.h"
#include "game/garage/Purchase.h"
#include "game/garage/SceneCar.h"
#include "game/garage/SceneUpgrade.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/GameSettings.h"
#include "game/popups/MessageBoxF.h"
#include "game/popups/PopupBase.h"

namespace {

class GarageTest : public PopupTest {
protected:
    void TearDown() override {
        garage_.reset();
        upgrade_.reset();
        Purchase::setBetweenWritesHook(nullptr);
        PopupTest::TearDown();
    }
    SceneCar* garage() {
        garage_ = SceneCar::createScene();
        EXPECT_TRUE(garage_);
        if (!garage_) return nullptr;
        eng::Director::getInstance()->runWithScene(garage_.get());
        frames(2);
        return garage_.get();
    }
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
        for (int guard = 0; guard < 40 && scene->getCentredCar() != car; ++guard) {
            if (scene->getCentredCar() < car) scene->RightUI();
            else scene->LiftUI();
            frames(30);
        }
        ASSERT_EQ(scene->getCentredCar(), car);
    }

    eng::RefPtr<SceneCar> garage_;
    eng::RefPtr<SceneUpgrade> upgrade_;
};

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
    PlayerProgress::setCarOwned(3, true);
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    centreCar(scene, 2);
    EXPECT_FALSE(scene->isCentredOwned());
    EXPECT_EQ(scene->getUnlockKind(), GarageTables::kFreeReward);
    EXPECT_FALSE(scene->getPlayButton()->isEnabled());
    EXPECT_TRUE(scene->getBuyButton()->isVisible());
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
    for (const Case& c : {Case{5000, true}, Case{4999, false}}) {
        SCOPED_TRACE(c.coins);
        PlayerProgress::setCoins(c.coins);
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
        if (!c.bought) EXPECT_TRUE(dynamic_cast<GameCoinsShop*>(PopupBase::topPopupOn(scene)));
        if (c.bought) {
            frames(150);  // behind the overlay into the upgrade scene of car 24
            auto* next = dynamic_cast<SceneUpgrade*>(eng::Director::getInstance()->getRunningScene());
            ASSERT_TRUE(next);
            EXPECT_EQ(next->getCar(), 24);
        }
        garage_.reset();
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(GarageTest, UnlockKindsOfTheList) {
    struct Case {
        int car, kind, price;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{2, 4, 0}, Case{3, 3, 0}, Case{4, 2, 20000}, Case{6, 1, 0}, Case{14, 0, 0},
                          Case{15, 1, 0}, Case{24, 2, 5000}, Case{33, 2, 5000}, Case{13, 2, 30000}}) {
        EXPECT_EQ(GarageTables::unlockKind(c.car), c.kind) << c.car;
        EXPECT_EQ(GarageTables::carPrice(c.car), c.price) << c.car;
    }
}

// A kill between the balance write and the item's leaves both as they were; after the
// purchase both are new.
TEST_F(GarageTest, PurchaseKilledBetweenTheWritesChangesNothing) {
    for (bool killBetween : {true, false}) {
        SCOPED_TRACE(killBetween);
        PlayerProgress::setCoins(20000);
        PlayerProgress::setCharacterUnlocked(5, false);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (killBetween) Purchase::setBetweenWritesHook([] { _exit(0); });
            Purchase::buy(10000, "buy_avatar", [] { PlayerProgress::setCharacterUnlocked(5, true); });
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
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
    for (int price : {2500, 7500, 25000}) {
        EXPECT_EQ(scene->getPriceLabel()->getString(), std::to_string(price));
        tap(scene->getUpgradeButton());
        coins -= price;
        EXPECT_EQ(PlayerProgress::coins(), coins);
        frames(5);
    }
    EXPECT_EQ(PlayerProgress::carLevel(1, 1), 3);
    EXPECT_EQ(scene->getLevelLabel()->getString(), "4/4");
    EXPECT_FALSE(scene->getUpgradeButton()->isVisible());
    EXPECT_EQ(scene->getCoinLabel()->getString(), std::to_string(coins));
    frames(120);  // the bars reach the stats of level 3
    EXPECT_NEAR(scene->getBar(0)->getPercentage(), (getCarSpeed(1, 1) - 13.0f) / 17.0f * 100.0f, 0.5f);
}

TEST_F(GarageTest, UpgradeShortOfCoinsOpensTheFreeCoins) {
    PlayerProgress::setCoins(2499);
    SceneUpgrade* scene = upgrade();
    ASSERT_TRUE(scene);
    tap(scene->getUpgradeButton());
    EXPECT_EQ(PlayerProgress::coins(), 2499);
    EXPECT_EQ(PlayerProgress::carLevel(1, 1), 0);
    EXPECT_TRUE(dynamic_cast<GameCoinsShop*>(PopupBase::topPopupOn(scene)));
}

TEST_F(GarageTest, SkinPricesOfBothButtons) {
    EXPECT_EQ(GarageTables::skinLabelPrice2(28, 2), 20000);
    EXPECT_EQ(GarageTables::skinPrice2(28, 2), 60000);
    EXPECT_EQ(GarageTables::skinLabelPrice2(12, 4), 40000);
    EXPECT_EQ(GarageTables::skinPrice2(12, 4), 20000);
    EXPECT_EQ(GarageTables::skinPrice(27, 3), 90000);
    EXPECT_EQ(GarageTables::skinRoute(27, 2).mode, GarageTables::kChallenge);
    EXPECT_EQ(GarageTables::skinRoute(27, 2).target, 10);
    EXPECT_EQ(GarageTables::skinRoute(9, 2).mode, GarageTables::kNotOffered);
}

TEST_F(GarageTest, ShopUpgradesEffectsAndCharacters) {
    PopupHostScene* scene = host(22);
    PlayerProgress::setCoins(40000);
    PlayerProgress::setMagnetLevel(5);
    GameShop* shop = GameShop::open(scene);
    ASSERT_TRUE(shop);
    frames(60);
    EXPECT_EQ(shop->getPageView()->getCurrentPageIndex(), 1);
    tap(shop->getUpgradeButton(1));
    EXPECT_EQ(PlayerProgress::magnetLevel(), 6);
    EXPECT_EQ(PlayerProgress::coins(), 8000);
    EXPECT_FALSE(shop->getUpgradeButton(1)->isEnabled());
    // Effect 3 shows 30000 and charges 50000.
    PlayerProgress::setCoins(40000);
    shop->page3UI(shop->getEffectButton(3));
    EXPECT_FALSE(PlayerProgress::isEffectUnlocked(3));
    EXPECT_EQ(PlayerProgress::coins(), 40000);
    shop->page1UI(shop->getCharacterButton(2));  // 1000, bought and selected
    EXPECT_TRUE(PlayerProgress::isCharacterUnlocked(2));
    EXPECT_EQ(PlayerProgress::selectedCharacter(), 2);
    EXPECT_EQ(PlayerProgress::coins(), 39000);
    EXPECT_EQ(shop->getSelectedCharButton(), shop->getCharacterButton(2));
    shop->page1UI(shop->getCharacterButton(1));  // owned: selected, nothing spent
    EXPECT_EQ(PlayerProgress::selectedCharacter(), 1);
    EXPECT_EQ(PlayerProgress::coins(), 39000);
    shop->SelectUI(shop->getTab(3));
    frames(30);
    EXPECT_EQ(shop->getPageView()->getCurrentPageIndex(), 2);
}

TEST_F(GarageTest, FreeCoinsByVideoRaiseBalanceAndLabel) {
    SceneCar* scene = garage();
    ASSERT_TRUE(scene);
    GameCoinsShop* shop = GameCoinsShop::open(scene);
    ASSERT_TRUE(shop);
    frames(60);
    for (int watched : {0, 1}) shop->didFinshWatchingVideo(watched);
    EXPECT_EQ(PlayerProgress::coins(), 10500);
    EXPECT_EQ(scene->getCoinLabel()->getString(), "10500");
    EXPECT_FALSE(shop->isBusy());
}

TEST_F(GarageTest, SettingsLanguageVolumesAndPraiseWords) {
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
    const bool words = PlayerProgress::praiseWords();
    tap(settings->getCheersButton());
    EXPECT_EQ(PlayerProgress::praiseWords(), !words);
    settings->getMusicSlider()->setValue(0);
    settings->slideCallbackMusic(settings->getMusicSlider());
    EXPECT_FLOAT_EQ(PlayerProgress::musicVolume(), 0.0f);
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
    for (int i = 0; i < 3 && nav->getFocused() != scene->getPlayButton(); ++i) nav->consumeKey("down", true);
    ASSERT_EQ(nav->getFocused(), scene->getPlayButton());
    EXPECT_NE(nav->getFocused(), scene->getBuyButton());
    nav->consumeKey("return", true);
    EXPECT_TRUE(scene->isButtonsBlocked());  // leaving for a run
    for (const auto& info : FocusNavigator::tappableButtons()) EXPECT_TRUE(info.button->isVisible());
}

}  // namespace
