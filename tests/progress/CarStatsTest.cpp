// Car stats for every car and level, against the published per-car bases.
#include <map>
#include <vector>

#include "ProgressTestSupport.h"
#include "game/garage/CarStats.h"
#include "game/garage/PlayerProgress.h"

using progress_test::ProgressTest;

// Expected values are rebuilt from the base tables below: speed is level + 1 + base, handling is
// (level + 1) * 0.5 - 1 + base, and skidding is level / 100 + base. Missions 0 to 2 add one more
// to speed.
class CarStatsTest : public ProgressTest {};

namespace {

// Base value -> cars, as the tables list them.
template <class T>
std::map<int, T> byCar(const std::vector<std::pair<T, std::vector<int>>>& groups) {
    std::map<int, T> out;
    for (const auto& g : groups) {
        // A car listed twice keeps the later value, and a car left out has no entry, so at()
        // throws for it.
        for (int car : g.second) out[car] = g.first;
    }
    return out;
}

// All 35 cars start at 17 and the listed ones are then overwritten, so a forgotten car silently
// keeps 17. The map is built on first use and lives until the program ends, which makes the
// returned reference safe to keep.
const std::map<int, int>& speedBase() {
    static const auto m = [] {
        std::map<int, int> out;
        for (int c = 1; c <= 35; ++c) out[c] = 17;
        for (auto [car, base] : byCar<int>({{16, {1, 2, 6, 13, 15, 16, 17, 20, 23, 33}},
                                            {18, {4, 9, 10, 25, 26, 30}},
                                            {19, {14}},
                                            {15, {22}}})) {
            out[car] = base;
        }
        return out;
    }();
    return m;
}

// There is no default here: the groups name 35 cars in all, so a repeated or missing number makes
// the map smaller than 35.
const std::map<int, double>& handlingBase() {
    static const auto m = byCar<double>({
        {4.0, {12, 21}}, {5.2, {6}}, {5.5, {24}}, {5.9, {31}}, {6.0, {1}}, {6.8, {2, 15}},
        {7.0, {20}}, {7.5, {23}}, {8.0, {7, 11, 26, 35}}, {8.2, {19}}, {8.5, {5, 29}},
        {8.6, {34}}, {9.0, {8}}, {9.5, {3, 17, 30}}, {10.0, {9, 13, 14}}, {10.5, {25, 28}},
        {12.0, {32}}, {13.0, {10}}, {14.0, {18}}, {15.0, {4}}, {15.5, {16}}, {16.5, {27}},
        {18.5, {22}}, {19.5, {33}},
    });
    return m;
}

const std::map<int, double>& skiddingBase() {
    static const auto m = byCar<double>({
        {0.02, {33}}, {0.05, {1, 12, 23, 31}}, {0.055, {2, 20}}, {0.06, {6, 7, 15, 24}},
        {0.07, {8, 9, 11, 21, 26, 29, 30, 32, 34}}, {0.074, {3}}, {0.077, {18}},
        {0.08, {5, 10, 13, 14, 17, 19, 25, 35}}, {0.09, {4, 16, 22, 27, 28}},
    });
    return m;
}

}  // namespace

// For handling and skidding the size catches a car that was left out. The speed map is filled in
// advance, so there it can only catch a number outside 1 to 35.
TEST_F(CarStatsTest, EveryCarHasOneBaseOfEachKind) {
    EXPECT_EQ(speedBase().size(), 35u);
    EXPECT_EQ(handlingBase().size(), 35u);
    EXPECT_EQ(skiddingBase().size(), 35u);
}

TEST_F(CarStatsTest, EveryCarAndLevelAfterTheTutorial) {
    // Mission 3 is the first at which the extra point of speed is gone, so the plain formulas
    // apply.
    PlayerProgress::setMissionLevel(3);
    for (int car = 1; car <= 35; ++car) {
        for (int level = 0; level <= 3; ++level) {
            SCOPED_TRACE("car " + std::to_string(car) + " level " + std::to_string(level));
            PlayerProgress::setCarLevel(car, 2, level);
            // Car 1 at level 3, for example: speed 3 + 1 + 16 = 20, handling 4 * 0.5 - 1 + 6.0 =
            // 7.0, skidding 0.03 + 0.05 = 0.08.
            EXPECT_EQ(getCarSpeed(car, 2), level + 1 + speedBase().at(car));
            EXPECT_FLOAT_EQ(getCarHandling(car, 2),
                            static_cast<float>((level + 1) * 0.5 - 1 + handlingBase().at(car)));
            EXPECT_FLOAT_EQ(getCarSkidding(car, 2), static_cast<float>(level / 100.0 + skiddingBase().at(car)));
        }
    }
}

TEST_F(CarStatsTest, EachSkinHasItsOwnLevel) {
    PlayerProgress::setMissionLevel(5);
    PlayerProgress::setCarLevel(7, 1, 3);
    // Car 7 has base 17: skin 1 at level 3 gives 3 + 1 + 17 = 21, while skin 2 has nothing stored
    // and gives 0 + 1 + 17 = 18.
    EXPECT_EQ(getCarSpeed(7, 1), 21);
    EXPECT_EQ(getCarSpeed(7, 2), 18);  // level absent: 0
}

TEST_F(CarStatsTest, TheTutorialAddsOneToSpeedOnly) {
    struct Row {
        int missionL;
        int speed;
    };
    // Car 22 has base 15, so level 0 gives 16, and 17 with the extra point. The rows sit on both
    // sides of the limits: 2 still adds it, 3 does not, and neither does a negative mission.
    // Handling stays at 18 throughout.
    const Row rows[] = {{0, 17}, {1, 17}, {2, 17}, {3, 16}, {29, 16}, {-1, 16}, {-2147483647, 16}};
    for (const Row& row : rows) {
        PlayerProgress::setMissionLevel(row.missionL);
        EXPECT_EQ(getCarSpeed(22, 1), row.speed) << row.missionL;
        EXPECT_FLOAT_EQ(getCarHandling(22, 1), 0.5f - 1 + 18.5f);
    }
}

TEST_F(CarStatsTest, PartsOfTheEdgeList) {
    PlayerProgress::setMissionLevel(3);
    PlayerProgress::setCarLevel(33, 1, 3);
    // Level 3 adds 0.03 to the base of 0.02. Handling is 4 * 0.5 - 1 + 19.5 = 20.5.
    EXPECT_FLOAT_EQ(getCarSkidding(33, 1), 0.05f);
    EXPECT_FLOAT_EQ(getCarHandling(33, 1), 20.5f);
    // Numbers outside 1 to 35 are expected to give 16, 6.0 and 0.05, the bare bases of car 1. A
    // stored level of 3 and mission 0 are set on purpose to show that neither is added.
    for (int car : {0, 36, -1, 1000}) {
        PlayerProgress::setCarLevel(car, 1, 3);
        PlayerProgress::setMissionLevel(0);
        EXPECT_EQ(getCarSpeed(car, 1), 16) << car;
        EXPECT_FLOAT_EQ(getCarHandling(car, 1), 6.0f) << car;
        EXPECT_FLOAT_EQ(getCarSkidding(car, 1), 0.05f) << car;
    }
    // The share of the way from the second argument to the third: (21.5 - 13) / (30 - 13) = 8.5 /
    // 17 = 0.5. A value at the lower bound gives 0.
    EXPECT_FLOAT_EQ(GetPercentage(21.5f, 13.0f, 30.0f), 0.5f);
    EXPECT_FLOAT_EQ(GetPercentage(0.02f, 0.02f, 0.13f), 0.0f);
}

// The level comes from the save file; a huge one must not overflow a sum (undefined).
TEST_F(CarStatsTest, AHugeStoredLevelOverflowsNoStat) {
    PlayerProgress::setMissionLevel(0);
    PlayerProgress::setCarLevel(14, 1, 2147483647);
    // The full sum would be the largest int plus 1, 19 and the tutorial's 1, so speed has to stop
    // at the largest int. Handling and skidding are floating point and simply grow.
    EXPECT_EQ(getCarSpeed(14, 1), 2147483647);
    EXPECT_FLOAT_EQ(getCarHandling(14, 1), static_cast<float>(2147483648.0 * 0.5 - 1 + 10.0));
    EXPECT_FLOAT_EQ(getCarSkidding(14, 1), static_cast<float>(2147483647 / 100.0 + 0.08));
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as one negated int literal.
    PlayerProgress::setCarLevel(14, 1, -2147483647 - 1);
    // The sum starts at the smallest int and only goes up, to -2147483627, so no step of it
    // overflows.
    EXPECT_EQ(getCarSpeed(14, 1), -2147483647 - 1 + 1 + 19 + 1);
    EXPECT_FLOAT_EQ(getCarHandling(14, 1), static_cast<float>(-2147483647.0 * 0.5 - 1 + 10.0));
}
