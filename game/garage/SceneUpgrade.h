// SceneUpgrade: the upgrade scene of the selected car. A snapping list of the car's skins over
// a tinted display of the centred one, its three stats as bars, the upgrade button of the
// centred variant (levels 0 … 3) and the two buy buttons that offer a skin not owned by its
// route (coins, a challenge, or the free reward popup).
#pragma once

#include <string>

#include "engine/base/Value.h"
#include "engine/ui/Widget.h"
#include "game/levels/LHScene.h"
#include "game/popups/CoinDisplay.h"

namespace eng {
class Label;
class ProgressTimer;
class Sprite;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace eng

class SceneUpgrade : public LHScene, public CoinDisplay {
public:
    static constexpr int kSceneTag = 222;
    static constexpr const char* kLevelFile = "res/Garage.lhplist";

    static SceneUpgrade* createScene();
    ~SceneUpgrade() override;
    bool initWithContentOfFile(const std::string& path) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    const char* getNodeTypeName() const override { return "SceneUpgrade"; }

    // The centred variant's level, re-read; sets levelShown and gives the next upgrade's price.
    int getPrice();
    void upgradeCar();
    void BuySkin();
    void BuySkin2();
    void PlayBack();
    void PlayBack2(eng::ui::Button* sender);
    void onKeyReleased(int keyCode) override;
    void restartGame();
    static void replaceScene();
    void showCoins(int value) override;

    int getCar() const { return car; }
    int getSkin() const { return skin; }
    int getLevelShown() const { return levelShown; }
    int getBuyMode() const { return buyMode; }
    eng::ui::ListView* getSkinList() const { return skinList; }
    eng::ui::Button* getUpgradeButton() const { return upgradeButton; }
    eng::ui::Button* getBuyButton() const { return buyButton1; }
    eng::ui::Button* getBuyButton2() const { return buyButton2; }
    eng::Label* getPriceLabel() const { return priceLabel; }
    eng::Label* getLevelLabel() const { return levelLabel; }
    eng::Label* getCoinLabel() const { return coinLabel; }
    eng::ProgressTimer* getBar(int i) const { return i == 0 ? speedBar : i == 1 ? handlingBar : skiddingBar; }

private:
    SceneUpgrade() = default;
    bool setSoundsButton(eng::ui::TouchEventType type);
    void onListMoved();
    void showRoute(eng::ui::Button* item);
    void showLevel(float speedTime, float handlingTime, float skidTime);
    bool skinOwned(int s) const;
    void skinBought(int price);
    eng::ProgressTimer* makeBar(const std::string& holder, const char* frame);
    // The caption of a stat bar: the text of `key` in the sized node `holder`.
    void captionBar(const std::string& holder, const char* key);

    int car = 1;
    int skin = 1;
    int levelShown = 1;
    int coins = 0;
    int buyMode = 0;
    bool buttonsBlocked = false;
    eng::Label* coinLabel = nullptr;
    eng::Label* priceLabel = nullptr;
    eng::Label* levelLabel = nullptr;
    eng::ProgressTimer* speedBar = nullptr;
    eng::ProgressTimer* handlingBar = nullptr;
    eng::ProgressTimer* skiddingBar = nullptr;
    eng::ui::ListView* skinList = nullptr;
    eng::ui::Button* centred = nullptr;
    eng::ui::Button* upgradeButton = nullptr;
    eng::ui::Button* buyButton1 = nullptr;
    eng::ui::Button* buyButton2 = nullptr;
    eng::ui::Button* selectButton = nullptr;
    float buyX1 = 0.0f;
    float buyX2 = 0.0f;
    eng::ValueMap colours;
    eng::Sprite* displayCar = nullptr;
};
