// SceneCar: the garage, the game's main menu. A snapping list of the 33 cars over a slowly
// driving display car; the centred car becomes the selected one ("CarSele") whenever it is
// owned. Buttons start a run, open the upgrade scene of the centred car, buy it, start a
// multiplayer search, and open the shop, the free-coins popup and the settings.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/ui/Widget.h"
#include "game/levels/LHScene.h"
#include "game/popups/CoinDisplay.h"
#include "game/multiplayer/GCCallBack.h"
#include "game/popups/FocusNavigator.h"
#include "game/run/CarWorld.h"

class CarObject;
class ObjectBG;
class ReportObject;
namespace eng {
class Label;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace eng

class SceneCar : public LHScene, public GCCallBack, public CarWorld, public CoinDisplay,
                 public FocusNavigator::FocusScreen {
public:
    static constexpr int kSceneTag = 22;
    static constexpr const char* kLevelFile = "res/SceneCar.lhplist";
    static constexpr const char* kBuildVersion = "1.00v";
    static constexpr int kInterstitialEvery = 6;

    // Autoreleased, or null when the level cannot be loaded.
    static SceneCar* createScene();
    ~SceneCar() override;

    bool initWithContentOfFile(const std::string& path) override;
    void onEnter() override;
    void onExit() override;
    void didBeginContact(LHContactInfo* info) override;
    LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType,
                                                      const std::string& nodeType) override;
    const char* getNodeTypeName() const override { return "SceneCar"; }

    // --- Handlers (button guard first) ---
    void goGarage(eng::Ref* sender, eng::ui::TouchEventType type);
    void buyCarCoins(eng::Ref* sender, eng::ui::TouchEventType type);
    void playUI(eng::Ref* sender, eng::ui::TouchEventType type);
    void PlayMPUI(eng::Ref* sender, eng::ui::TouchEventType type);
    void SettingsUI(eng::Ref* sender, eng::ui::TouchEventType type);
    void CoinsUI(eng::Ref* sender, eng::ui::TouchEventType type);
    void ShopeUI(eng::Ref* sender, eng::ui::TouchEventType type);
    void showLeaderboard(eng::Ref* sender, eng::ui::TouchEventType type);
    void showEP(eng::Ref* sender, eng::ui::TouchEventType type);
    // The list one car back / on (keys and pad shoulders).
    void LiftUI();
    void RightUI();

    // --- GCCallBack: the quick match the multiplayer button searches for ---
    void matchStarted() override;
    void matchEnded() override {}
    void matchCancelled() override {}

    void unclockCar(int car);
    void tourTouchBack() { buttonsBlocked = false; }
    void onKeyReleased(int keyCode) override;
    // The display car's step, every 1/60 s.
    void update4Sec(float dt);

    // Behind the transition overlay: a new run, or the upgrade scene of the selected car.
    void restartGame();
    void restartGameGarage();
    static void replaceScene();
    static void replaceSceneGarage();

    // The cover a garage or upgrade scene arrives under (logo and title), fading out in 0.2 s.
    static void showArrivalCover(LHScene* scene);
    // Shows the balance ("ccuha") on the coin button; the shops call it after a purchase.
    void refreshCoins();
    void showCoins(int value) override;
    int getCoins() const { return coins; }
    int getCentredCar() const { return centredCar; }
    int getUnlockKind() const { return unlockKind; }
    bool isCentredOwned() const { return centredOwned; }
    bool isButtonsBlocked() const { return buttonsBlocked; }
    eng::ui::ListView* getCarList() const { return carList; }
    eng::ui::Button* getPlayButton() const { return playButton; }
    eng::ui::Button* getBuyButton() const { return buyButton; }
    eng::ui::Button* getSecondButton() const { return secondButton; }
    eng::ui::Button* getMultiButton() const { return multiButton; }
    eng::Label* getCoinLabel() const { return coinLabel; }
    eng::Label* getPlayLabel() const { return playLabel; }
    eng::Label* getMultiLabel() const { return multiLabel; }

    // Left / Right and the pad's shoulders move along the car list.
    bool onFocusKey(FocusNavigator::Nav nav) override;

    // --- CarWorld ---
    CarObject* getPlayerCar() override;

private:
    SceneCar() = default;
    bool setSoundsButton(eng::ui::TouchEventType type);
    // Play, multiplayer, buy and car taps also wait while the play button is hidden or a
    // popup covers the scene.
    bool playGuard(eng::ui::TouchEventType type);
    void buildBanner();
    void buildDisplayCar();
    void buildCarList();
    void buildCorner();
    eng::ui::Button* makeCarButton(int car);
    void onListMoved();
    void centreChanged(eng::ui::Button* item);
    void showBuyButtons(int car);
    void setPlayLive(bool live);
    void leaveThroughOverlay(bool toUpgrade);
    ReportObject report() const;

    eng::ui::ListView* carList = nullptr;
    eng::ui::Button* centredItem = nullptr;
    int centredCar = 0;
    int unlockKind = 0;
    bool centredOwned = false;
    bool buttonsBlocked = false;
    int coins = 0;
    eng::Label* coinLabel = nullptr;
    eng::Node* banner = nullptr;
    eng::ui::Button* playButton = nullptr;
    eng::ui::Button* multiButton = nullptr;
    eng::ui::Button* buyButton = nullptr;
    eng::ui::Button* secondButton = nullptr;
    eng::Label* playLabel = nullptr;
    eng::Label* multiLabel = nullptr;
    eng::Label* buyLabel = nullptr;
    float buyButtonX = 0.0f;
    float secondButtonX = 0.0f;
    eng::Node* shine = nullptr;
    eng::Node* skinBadge = nullptr;
    eng::Node* shopBadge = nullptr;
    eng::RefPtr<CarObject> displayCar;
    eng::RefPtr<ObjectBG> background;
    bool searching = false;  // the room bridge holds this scene as its listener
};
