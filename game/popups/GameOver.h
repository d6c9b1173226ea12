// GameOver: the popup that ends a run. It banks the run's coins, keeps the best values and
// leaderboard scores, grants cars and skins earned by play, moves the long-term coin goal on,
// and offers restart, main menu, shop, coin shop, leaderboards, sharing, rating, doubling the
// coins by video and the timed gift box. Its reward views (gift box, luck box, unboxing) lay a
// rewardLayer over the panel and block the buttons while they are open.
//
// It lives until its run scene is replaced; the scene holds it (one per scene).
#pragma once

#include <string>

#include "game/app/iosFunctions.h"
#include "game/popups/CoinDisplay.h"
#include "game/popups/PopupBase.h"
#include "game/popups/RewardedVideo.h"

class SceneGame;
namespace eng {
class Label;
class LayerColor;
class ProgressTimer;
class Sprite;
}  // namespace eng

class GameOver : public PopupBase, public iosCallback, public iosEveryPlay, public CoinDisplay {
public:
    static constexpr int kDoubleCoinsTag = 1;
    static constexpr int kDoubleGiftTag = 3;
    static constexpr int kFirstGift = 1500;
    static constexpr int kLuckTapsToOpen = 4;
    static constexpr float kGrantRetry = 3.0f;
    static constexpr int kMaxCoinGoal = 5000;

    // What the pending rewarded video pays.
    // What the pending rewarded video pays (none is RewardedVideo::kNone).
    enum VideoReward { kDoubleRunCoins = 1, kPlus200 = 2, kDoubleGift = 3 };

    static GameOver* create(SceneGame* scene);

    // --- Follow-ups (button handlers, after the guard) ---
    void restartGame();
    void mainMenu();
    void openShop();
    void openShopCoin();
    void showLeaderboard();
    void shareGamePlay();
    void shareGamePlay2();
    void rateFunction();
    void doubleCoinsFunction(eng::ui::Button* button);
    void openGift();
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    // --- Platform reports ---
    void didFinshWatchingVideo(int watched) override;
    void didFinshUploadinVideo(int result) override;

    void updateTimer();
    // The wallet label (the shops opened from here refresh it).
    void showCoins(int coins) override;

    // --- Reward views ---
    void exitGit();
    void prizeFunction();
    void openLuck();
    // Shows a car or skin earned by play (already stored as owned by grant()).
    void openCar(int car, int skin);
    void selecteCarOpened();
    void exitCarOpened();
    void turnTouchBack();

    // Stores a car (skin 1) or skin as owned and queues its unboxing view; nothing when owned.
    void grant(int car, int skin);

    // The luck box's draw table: car and skin of a position 1..49, 0 elsewhere.
    static int carMapping(int pos);
    static int skinMapping(int pos);
    // The next coin goal once the goal m is reached after `draws` luck boxes.
    static int nextCoinGoal(int goal, int draws);

    // --- State (report, tests) ---
    bool getButtonsBlocked() const { return isBusy(); }
    bool getRewardShowing() const { return rewardShowing; }
    int getWallet() const { return wallet; }
    int getGiftAmount() const { return giftAmount; }
    int getLuckTaps() const { return luckTaps; }
    eng::LayerColor* getRewardLayer() const { return rewardLayer; }
    eng::ui::Button* getGiftButton() const { return giftButton; }
    eng::ui::Button* getLuckBox() const { return luckBox; }

protected:
    GameOver() = default;
    bool init(SceneGame* scene);
    // create() makes it through the engine's two-phase helper.
    template <class T, class Init, class... Args>
    friend T* eng::createAutoreleasedWith(Init&& init, Args&&... args);

private:
    void bankCoins();
    void grantsByPlay();
    void records();
    void buildScoreCard(bool newBest);
    void buildButtons();
    void buildCoinGoal();
    void showButton(eng::ui::Button* button, float delay, bool slides);
    void wobble(eng::Node* node, float step);
    void setBannerButtonsPressable(bool on);
    void refreshWallet();
    // buttonsBlocked: the popup's own buttons ignore presses.
    void blockButtons(bool blocked);
    void payVideo(int reward);
    eng::LayerColor* openRewardLayer();
    void closeRewardLayer();
    void showPrize(int car, int skin, eng::Node* centreOf);
    void luckCoins(int amount);
    void leave(bool toGarage);
    void selectWon(bool select);

    SceneGame* scene = nullptr;  // the run scene holds us
    eng::LayerColor* rewardLayer = nullptr;
    int wallet = 0;
    int gameOvers = 0;
    bool rewardShowing = false;
    bool leaving = false;
    RewardedVideo video;
    int giftAmount = 0;
    eng::ui::Button* giftButton = nullptr;
    eng::ui::Button* luckBox = nullptr;
    eng::Sprite* luckSprite = nullptr;
    int luckTaps = 0;
    int wonCar = 0, wonSkin = 0;
    eng::Label* walletLabel = nullptr;
    eng::Label* giftLabel = nullptr;
    eng::ui::Button* coinButton = nullptr;
};
