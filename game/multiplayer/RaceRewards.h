// RaceRewards: what a won race writes to the player's progress (the races-won total, the
// per-car win counts behind the skin challenges, the pay) and which unlocks it earns; the
// race scene shows them. A lost race writes nothing.
#pragma once

#include <vector>

class RaceRewards {
public:
    static constexpr int kWinCoins = 500;
    static constexpr int kDrawCoins = 250;

    struct Unlock {
        int car = 0;
        int skin = 0;  // 1-based
    };
    struct Win {
        int racesWon = 0;  // the new total
        int coins = 0;     // paid
        std::vector<Unlock> unlocks;
    };

    // The win challenge of a car: `wins` races won in it unlock its skin `skin`; 0 wins for a
    // car without one.
    struct Challenge {
        int wins = 0;
        int skin = 0;
    };
    static Challenge winChallenge(int car);

    // Counts the win (total and for the selected car), pays 500 coins or 250 for a draw and
    // returns the skins the car's challenge now unlocks (not yet owned).
    static Win applyWin(bool isDraw);
    // The unlocks a shared recording of a won race earns: car 23 (skin 1) when not owned,
    // then the selected car's share skin when it has one and it is not owned.
    static std::vector<Unlock> shareUnlocks();
    // The ownership writes of an unlock: car and skin owned, both selected.
    static void grant(const Unlock& unlock);
};
