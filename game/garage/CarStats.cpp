#include "game/garage/CarStats.h"

#include <algorithm>
#include <limits>

#include "game/garage/PlayerProgress.h"

namespace {

constexpr int kCars = 35;

// Per-car bases, index = car number - 1.
constexpr int kSpeedBase[kCars] = {
    16, 16, 17, 18, 17, 16, 17, 17, 18, 18,  // 1-10
    17, 17, 16, 19, 16, 16, 16, 17, 17, 16,  // 11-20
    17, 15, 16, 17, 18, 18, 17, 17, 17, 18,  // 21-30
    17, 17, 16, 17, 17,                      // 31-35
};
constexpr double kHandlingBase[kCars] = {
    6.0, 6.8, 9.5, 15.0, 8.5, 5.2, 8.0, 9.0, 10.0, 13.0,   // 1-10
    8.0, 4.0, 10.0, 10.0, 6.8, 15.5, 9.5, 14.0, 8.2, 7.0,  // 11-20
    4.0, 18.5, 7.5, 5.5, 10.5, 8.0, 16.5, 10.5, 8.5, 9.5,  // 21-30
    5.9, 12.0, 19.5, 8.6, 8.0,                             // 31-35
};
constexpr double kSkiddingBase[kCars] = {
    0.05, 0.055, 0.074, 0.09, 0.08, 0.06, 0.06, 0.07, 0.07, 0.08,   // 1-10
    0.07, 0.05, 0.08, 0.08, 0.06, 0.09, 0.08, 0.077, 0.08, 0.055,   // 11-20
    0.07, 0.09, 0.05, 0.06, 0.08, 0.07, 0.09, 0.09, 0.07, 0.07,     // 21-30
    0.05, 0.07, 0.02, 0.07, 0.08,                                   // 31-35
};

bool known(int car) { return car >= 1 && car <= kCars; }

}  // namespace

int getCarSpeed(int car, int skin) {
    if (!known(car)) return 16;
    // Summed wide: the level is read from the save and may be any int.
    long long speed = static_cast<long long>(PlayerProgress::carLevel(car, skin)) + 1 + kSpeedBase[car - 1];
    // Still in the tutorial levels: a little help. Negative levels count as past them.
    if (static_cast<unsigned>(PlayerProgress::missionLevel()) <= 2u) speed += 1;
    return static_cast<int>(std::min<long long>(speed, std::numeric_limits<int>::max()));
}

float getCarHandling(int car, int skin) {
    if (!known(car)) return 6.0f;
    // In double from the start: a stored level of INT_MAX would overflow L + 1 in int.
    const double level = PlayerProgress::carLevel(car, skin);
    return static_cast<float>((level + 1) * 0.5 - 1 + kHandlingBase[car - 1]);
}

float getCarSkidding(int car, int skin) {
    if (!known(car)) return 0.05f;
    return static_cast<float>(PlayerProgress::carLevel(car, skin) / 100.0 + kSkiddingBase[car - 1]);
}

float GetPercentage(float v, float min, float max) { return (v - min) / (max - min); }
