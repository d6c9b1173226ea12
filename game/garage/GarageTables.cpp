/*
 * Answers price and unlock questions from constants in the code: number lists, switches and one
 * table of skin routes. No state is kept and no progress is read, so a caller combines these
 * answers with what the player owns. Several functions describe the same car or skin from
 * different sides, for instance its kind, its price and its plate, and they have to be edited
 * together. Unknown numbers are not rejected; they fall to a default such as 0, kNoOffer or a base
 * price.
 */
#include "game/garage/GarageTables.h"

#include <initializer_list>

namespace {

bool in(int n, std::initializer_list<int> list) {
    for (int v : list)
        if (v == n) return true;
    return false;
}

// One line of kRoutes: the pair (car, skin) is the search key and the other four fields are copied
// into a SkinRoute. counterKey is a printf pattern with one "%i", spelled like the combo chain and
// races won patterns in PlayerProgress, so a rename there has to be repeated here.
struct RouteRow {
    int car;
    int skin;
    int mode;
    const char* counterKey;
    int target;
    bool plate;
};

// Skins 2 and up not owned, by car: how each one is obtained.
const RouteRow kRoutes[] = {
    {1, 2, 1, "", 0, false}, {1, 3, 2, "", 0, false},
    {2, 2, 1, "", 0, false}, {2, 4, 1, "", 0, false}, {2, 5, 2, "carX50Time%i", 25, false},
    {3, 2, 1, "", 0, false}, {3, 5, 1, "", 0, false}, {3, 6, 1, "", 0, false}, {3, 8, 1, "", 0, false},
    {3, 10, 1, "", 0, false}, {3, 11, 1, "", 0, false}, {3, 12, 1, "", 0, false}, {3, 13, 1, "", 0, false},
    {3, 15, 1, "", 0, false}, {3, 7, 2, "", 0, false}, {3, 9, 4, "", 0, false}, {3, 14, 4, "", 0, false},
    {4, 2, 2, "WonInCarMp%i", 10, false},
    {5, 2, 1, "", 0, false}, {5, 4, 2, "carX30Time%i", 25, false}, {5, 3, 4, "", 0, false},
    {6, 2, 1, "", 0, false}, {6, 3, 1, "", 0, false}, {6, 4, 2, "", 0, false}, {6, 5, 2, "carX75Time%i", 10, false},
    {7, 3, 1, "", 0, false}, {7, 2, 3, "", 0, false},
    {8, 2, 2, "", 0, false},
    {11, 2, 1, "", 0, false},
    {12, 2, 1, "", 0, false}, {12, 4, 1, "", 0, true}, {12, 3, 3, "WonInCarMp%i", 20, false},
    {13, 3, 1, "", 0, false}, {13, 5, 2, "WonInCarMp%i", 20, false}, {13, 6, 2, "carX75Time%i", 25, false},
    {13, 7, 2, "", 0, false},
    {14, 3, 3, "", 0, false},
    {15, 2, 1, "WonInCarMp%i", 25, true}, {15, 3, 1, "", 0, false},
    {16, 3, 1, "", 0, true}, {16, 2, 3, "WonInCarMp%i", 3, false}, {16, 4, 4, "", 0, false},
    {17, 3, 1, "", 0, false}, {17, 2, 2, "carX100Time%i", 6, false}, {17, 4, 4, "", 0, false}, {17, 5, 4, "", 0, false},
    {18, 3, 2, "", 0, false},
    {19, 2, 4, "", 0, false}, {19, 3, 5, "", 0, false},
    {20, 2, 3, "", 0, false}, {20, 3, 3, "", 0, false},
    {21, 2, 1, "", 0, false}, {21, 3, 1, "", 0, false}, {21, 6, 2, "WonInCarMp%i", 20, false}, {21, 4, 3, "", 0, false},
    {21, 5, 5, "", 0, false},
    {22, 2, 1, "", 0, false}, {22, 3, 2, "WonInCarMp%i", 10, false}, {22, 4, 5, "", 0, false},
    {23, 2, 1, "", 0, false},
    {24, 3, 3, "", 0, false}, {24, 2, 4, "", 0, false},
    {25, 2, 2, "WonInCarMp%i", 15, false},
    {26, 2, 2, "WonInCarMp%i", 15, false}, {26, 3, 5, "", 0, false},
    {27, 2, 2, "WonInCarMp%i", 10, false}, {27, 3, 5, "", 0, false},
    {28, 2, 1, "", 0, false}, {28, 3, 1, "", 0, false},
    {29, 2, 1, "", 0, false}, {29, 3, 1, "", 0, false}, {29, 4, 1, "", 0, false}, {29, 5, 1, "", 0, false},
    {29, 6, 1, "", 0, false},
    {30, 2, 5, "", 0, false}, {30, 3, 5, "", 0, false}, {30, 4, 5, "", 0, false},
    {31, 2, 1, "", 0, false}, {31, 3, 1, "", 0, false},
    {32, 2, 1, "", 0, false}, {32, 3, 1, "", 0, false},
    {33, 2, 1, "", 0, false}, {33, 3, 1, "", 0, false}, {33, 4, 1, "", 0, false},
};

}  // namespace

// The lists share no car, so the order of the tests does not matter. Cars 1 and 14 are in none of
// them and give kNoOffer, as does a number outside 1 … 33.
int GarageTables::unlockKind(int car) {
    if (in(car, {2, 5})) return kFreeReward;
    if (in(car, {3, 23})) return kWon;
    if (in(car, {4, 7, 8, 9, 10, 11, 12, 13, 18, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})) return kCoins;
    if (in(car, {6, 15, 16, 17, 19, 20})) return kMission;
    return kNoOffer;
}

// The cases name the same 21 cars that unlockKind reports as kCoins. A car added to only one of
// the two places would either be offered for 0 coins or have a price that is not offered.
int GarageTables::carPrice(int car) {
    switch (car) {
        case 24: case 29: case 31: case 33: return 5000;
        case 7: case 8: case 11: case 21: case 28: case 30: case 32: return 10000;
        case 4: case 9: case 12: case 18: case 22: case 25: case 26: case 27: return 20000;
        case 10: case 13: return 30000;
        default: return 0;
    }
}

// Independent of unlockKind: 6, 16, 17 and 20 are mission cars there, while 28 … 33 are sold for
// coins.
bool GarageTables::showsAvailablePlate(int car) { return in(car, {6, 16, 17, 20, 28, 29, 30, 31, 32, 33}); }
bool GarageTables::hasGoldPlate(int car) { return in(car, {4, 9, 10, 25, 26}); }
bool GarageTables::hasBluePlate(int car) { return car == 14; }

// level is the level the car has now, not the one being bought: going from 0 to 3 costs 2500 +
// 7500 + 25000 = 35000. A result of 0 means there is nothing to buy, so test for it before
// charging.
int GarageTables::carUpgradePrice(int level) {
    switch (level) {
        case 0: return 2500;
        case 1: return 7500;
        case 2: return 25000;
        default: return 0;
    }
}

// Overrides three pairs and leaves the rest to skinPrice2, so a price changed there changes here
// too. (12, 4) gives 40000 here but 20000 from skinPrice2, while (33, 3) gives 40000 from both.
int GarageTables::skinPrice(int car, int skin) {
    if ((car == 12 && skin == 4) || (car == 15 && skin == 2) || (car == 16 && skin == 3)) return 40000;
    return skinPrice2(car, skin);
}

// The exceptions come first and 20000 is the base price. Nothing checks that the skin exists or is
// sold for coins, so ask skinRoute about that first.
int GarageTables::skinPrice2(int car, int skin) {
    if ((car == 19 && skin == 3) || (car == 21 && skin == 5) || (car == 22 && skin == 4)) return 40000;
    if (car == 26 && skin == 3) return 80000;
    if (car == 27 && skin == 3) return 90000;
    if (car == 28) return skin == 2 ? 60000 : skin == 3 ? 80000 : 20000;
    if (car == 30) return skin == 2 ? 40000 : skin == 3 ? 60000 : skin == 4 ? 80000 : 20000;
    if (car == 32 && (skin == 2 || skin == 3)) return 40000;
    if (car == 33 && skin >= 2 && skin <= 4) return 40000;
    return 20000;
}

int GarageTables::skinLabelPrice2(int car, int skin) {
    if ((car == 12 && skin == 4) || (car == 15 && skin == 2) || (car == 16 && skin == 3)) return 40000;
    return 20000;
}

// The first matching row wins, so keep one row per pair. (2, 5) gives mode 2 with "carX50Time%i"
// and target 25, which asks for 25 combo chains of 50 in car 2. A pair without a row, such as skin
// 1 of a car, gives the default SkinRoute with mode kNotOffered. The braces fill SkinRoute by
// position, so its field order must stay mode, key, target, plate.
GarageTables::SkinRoute GarageTables::skinRoute(int car, int skin) {
    for (const RouteRow& row : kRoutes)
        if (row.car == car && row.skin == skin) return SkinRoute{row.mode, row.counterKey, row.target, row.plate};
    return SkinRoute{};
}

// The ranges are inclusive. Characters 1 and 3 … 10 reach the last line and cost 10000.
int GarageTables::characterPrice(int n) {
    if (n == 2) return 1000;
    if (n >= 11 && n <= 20) return 20000;
    if (n >= 21 && n <= 36) return 30000;
    return 10000;
}

// n is the level to be reached, so the caller passes the current level + 1. The table starts at
// level 2: n = 2 reads index 0 and gives 2000, n = 6 reads index 4 and gives 32000. Level 1 gets
// 1000 from the last line.
int GarageTables::shopUpgradePrice(int n) {
    static const int kPrices[] = {2000, 4000, 8000, 16000, 32000, 64000};
    if (n >= 2 && n <= 7) return kPrices[n - 2];
    return 1000;
}

// Effects are 1-based and the array 0-based, hence n - 1. The array needs kEffectCount entries,
// because the range check relies on that constant and not on the array's own size.
int GarageTables::effectShownPrice(int n) {
    static const int kShown[] = {20000, 5000, 30000, 10000, 15000, 30000, 30000, 30000, 15000, 20000, 20000, 1000, 20000, 20000};
    return n >= 1 && n <= kEffectCount ? kShown[n - 1] : 0;
}

int GarageTables::effectChargedPrice(int n) {
    static const int kCharged[] = {30000, 5000, 50000, 10000, 15000, 50000, 50000, 50000, 15000, 30000, 25000, 1000, 30000, 25000};
    return n >= 1 && n <= kEffectCount ? kCharged[n - 1] : 0;
}

// share is written on every call, also when the result is false, so the caller need not set it
// first. Eight of the pairs are the kFree rows of kRoutes; the other two, (2, 1) and (5, 1), are
// the cars that unlockKind reports as kFreeReward.
bool GarageTables::freeRewardPair(int car, int skin, bool& share) {
    share = (car == 2 && skin == 1) || (car == 17 && skin == 4);
    if (share) return true;
    return (car == 5 && (skin == 1 || skin == 3)) || (car == 3 && (skin == 9 || skin == 14)) || (car == 16 && skin == 4) ||
           (car == 17 && skin == 5) || (car == 19 && skin == 2) || (car == 24 && skin == 2);
}
