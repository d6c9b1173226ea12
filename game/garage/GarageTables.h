// GarageTables: the prices and unlock rules of the garage, the upgrade scene and the shop, as
// plain functions of car, skin, level, character and effect numbers (all 1-based).
#pragma once

#include <string>

class GarageTables {
public:
    static constexpr int kCarCount = 33;
    static constexpr int kSkinLimit = 15;
    static constexpr int kCharacterCount = 36;
    static constexpr int kEffectCount = 14;
    static constexpr int kShopLevels = 6;
    static constexpr int kCarLevels = 3;  // the last upgrade level of a car variant

    // How a car not owned is offered in the garage.
    enum UnlockKind { kNoOffer = 0, kMission = 1, kCoins = 2, kWon = 3, kFreeReward = 4 };
    static int unlockKind(int car);
    // Coin price of a car of kind kCoins; 0 for the others.
    static int carPrice(int car);
    // Cars offered with the "available soon" plate (6, 16, 17, 20 and 28 … 33).
    static bool showsAvailablePlate(int car);
    // Gold name plate and lock badge (4, 9, 10, 25, 26) and the blue one (14).
    static bool hasGoldPlate(int car);
    static bool hasBluePlate(int car);

    // Next car upgrade by the current level 0 … 2; 0 at the last level.
    static int carUpgradePrice(int level);
    // Skin prices: the first buy button's table, and the second button's (it prices
    // (12, 4), (15, 2) and (16, 3) at 20000) with the label it shows.
    static int skinPrice(int car, int skin);
    static int skinPrice2(int car, int skin);
    static int skinLabelPrice2(int car, int skin);

    // How a skin not owned is obtained in the upgrade scene.
    enum BuyMode { kNotOffered = 0, kCoinsSecond = 1, kChallenge = 2, kChallengeAlone = 3, kFree = 4, kCoinsFirst = 5 };
    struct SkinRoute {
        int mode = kNotOffered;
        // Progress shown after the challenge text: counter key pattern ("" for none) and target.
        const char* counterKey = "";
        int target = 0;
        // Mode 1 skins whose first button shows the challenge plate.
        bool challengePlate = false;
    };
    static SkinRoute skinRoute(int car, int skin);

    // Shop.
    static int characterPrice(int n);
    // Price of reaching shop level n (magnet, shield).
    static int shopUpgradePrice(int n);
    static int effectShownPrice(int n);
    static int effectChargedPrice(int n);

    // Free reward missions: true for the ten pairs; share pairs need 5 shares, video pairs 40.
    static bool freeRewardPair(int car, int skin, bool& share);
};
