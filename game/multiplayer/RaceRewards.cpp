/*
 * Works out rewards from two small tables and the saved progress. applyWin() stores counts and
 * coins at once, but it and shareUnlocks() merely list unlocks; ownership changes when grant() is
 * called for one of them.
 */
#include "game/multiplayer/RaceRewards.h"

#include "game/garage/PlayerProgress.h"

namespace {

struct Row {
    int car, wins, skin;
};
// Each row reads car, wins needed, skin: {4, 10, 2} means ten wins in car 4 earn its skin 2.
constexpr Row kWinChallenges[] = {{4, 10, 2},  {12, 20, 3}, {13, 20, 5}, {16, 3, 2},  {21, 20, 6},
                                  {22, 10, 3}, {25, 15, 2}, {26, 15, 2}, {27, 110, 2}};
constexpr RaceRewards::Unlock kShareSkins[] = {{7, 2}, {14, 3}, {15, 2}, {20, 3}, {21, 4}, {24, 3}};

}  // namespace

RaceRewards::Challenge RaceRewards::winChallenge(int car) {
    for (const Row& row : kWinChallenges)
        if (row.car == car) return {row.wins, row.skin};
    return {};
}

RaceRewards::Win RaceRewards::applyWin(bool isDraw) {
    Win win;
    win.racesWon = PlayerProgress::racesWonTotal() + 1;
    PlayerProgress::setRacesWonTotal(win.racesWon);
    const int car = PlayerProgress::selectedCarNumber();
    const Challenge challenge = winChallenge(car);
    // Wins per car are counted only for cars that have a challenge.
    if (challenge.wins > 0) {
        const int won = PlayerProgress::racesWonWithCar(car) + 1;
        PlayerProgress::setRacesWonWithCar(car, won);
        // Comparing with >= offers the skin again after later wins for as long as it is not owned.
        if (won >= challenge.wins && !PlayerProgress::isSkinOwned(car, challenge.skin))
            win.unlocks.push_back({car, challenge.skin});
    }
    win.coins = isDraw ? kDrawCoins : kWinCoins;
    PlayerProgress::addCoins(win.coins);
    return win;
}

std::vector<RaceRewards::Unlock> RaceRewards::shareUnlocks() {
    std::vector<Unlock> unlocks;
    // Car 23 has no row in kShareSkins, so when it is missing it is the whole result.
    if (!PlayerProgress::isCarOwned(23)) unlocks.push_back({23, 1});
    // The selected car as it is after the first unlock, which selects car 23.
    const int car = unlocks.empty() ? PlayerProgress::selectedCarNumber() : 23;
    for (const Unlock& share : kShareSkins)
        if (share.car == car && !PlayerProgress::isSkinOwned(car, share.skin)) unlocks.push_back(share);
    return unlocks;
}

void RaceRewards::grant(const Unlock& unlock) {
    PlayerProgress::setCarOwned(unlock.car, true);
    PlayerProgress::setSkinOwned(unlock.car, unlock.skin, true);
    // Selections are stored from 0 while unlocks count from 1: granting {7, 2} selects car 6 and,
    // for car 7, skin 1.
    PlayerProgress::setSelectedCar(unlock.car - 1);
    PlayerProgress::setSelectedSkin(unlock.car, unlock.skin - 1);
}
