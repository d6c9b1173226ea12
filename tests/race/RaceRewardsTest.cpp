// What a won race writes: the total, the per-car win counts behind the skin challenges, the
// pay (half for a draw), and the unlocks of a challenge and of a shared recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "game/garage/PlayerProgress.h"
#include "game/multiplayer/RaceRewards.h"

namespace {

// Gives every test a save of its own on disk, starting from the first-run defaults, so that coins,
// win counts and ownership can be compared with exact numbers whatever ran before.
class RaceRewardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = std::string(DRIFT_BINARY_DIR) + "/test_race_scratch/" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::UserDefault::getInstance().flush();  // the save's writer may still be writing in there
        // Files left by an earlier run could otherwise be loaded as this test's save.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::FileUtils::getInstance().setWritablePath(dir);
        eng::UserDefault::getInstance().setStorePath(dir + "UserDefault.plist");
        // Comes after the new store path is set and before the defaults are written: in another
        // order the defaults could go to the old store or be dropped by the reload.
        eng::UserDefault::getInstance().reload();
        PlayerProgress::writeFirstRunDefaults();
    }
    // Takes the car number counted from 1, while the selection is stored from 0: drive(7) stores
    // 6.
    void drive(int car) { PlayerProgress::setSelectedCar(car - 1); }
};

TEST_F(RaceRewardsTest, AWinPaysAndCountsADrawPaysHalf) {
    drive(1);
    // The starting balance is read, not assumed, so the checks hold whatever the defaults give.
    const int coins = PlayerProgress::coins();
    RaceRewards::Win win = RaceRewards::applyWin(false);
    EXPECT_EQ(win.racesWon, 1);
    EXPECT_EQ(win.coins, 500);
    EXPECT_EQ(PlayerProgress::coins(), coins + 500);
    win = RaceRewards::applyWin(true);
    EXPECT_EQ(win.racesWon, 2);
    EXPECT_EQ(win.coins, 250);
    EXPECT_EQ(PlayerProgress::coins(), coins + 750);
    EXPECT_EQ(PlayerProgress::racesWonTotal(), 2);
    // Car 1 has no challenge: only the total and the coins change.
    EXPECT_EQ(PlayerProgress::racesWonWithCar(1), 0);
    EXPECT_TRUE(win.unlocks.empty());
}

TEST_F(RaceRewardsTest, SkinChallengesUnlockAtTheirWinCount) {
    struct Case {
        int car, wins, skin;
    };
    const Case cases[] = {{4, 10, 2},  {12, 20, 3}, {13, 20, 5}, {16, 3, 2},  {21, 20, 6},
                          {22, 10, 3}, {25, 15, 2}, {26, 15, 2}, {27, 110, 2}};
    for (const Case& c : cases) {
        drive(c.car);
        // Two short of the goal, so the first win below lands one short and the second reaches it:
        // car 4 goes 8, 9, 10.
        PlayerProgress::setRacesWonWithCar(c.car, c.wins - 2);
        EXPECT_TRUE(RaceRewards::applyWin(false).unlocks.empty()) << "car " << c.car << " one win short";
        const RaceRewards::Win win = RaceRewards::applyWin(false);
        ASSERT_EQ(win.unlocks.size(), 1u) << "car " << c.car;
        EXPECT_EQ(win.unlocks[0].car, c.car);
        EXPECT_EQ(win.unlocks[0].skin, c.skin);
        EXPECT_EQ(PlayerProgress::racesWonWithCar(c.car), c.wins);
        // Owned already: counted, nothing to unlock.
        PlayerProgress::setSkinOwned(c.car, c.skin, true);
        EXPECT_TRUE(RaceRewards::applyWin(false).unlocks.empty());
        EXPECT_EQ(PlayerProgress::racesWonWithCar(c.car), c.wins + 1);
    }
}

TEST_F(RaceRewardsTest, GrantOwnsAndSelects) {
    drive(1);
    RaceRewards::grant({4, 2});
    EXPECT_TRUE(PlayerProgress::isCarOwned(4));
    EXPECT_TRUE(PlayerProgress::isSkinOwned(4, 2));
    EXPECT_EQ(PlayerProgress::selectedCarNumber(), 4);
    // Skins are granted by a number from 1 but selected from 0, so skin 2 reads back as 1.
    EXPECT_EQ(PlayerProgress::selectedSkin(4), 1);
}

TEST_F(RaceRewardsTest, SharingAWinUnlocksCar23FirstThenTheCarsShareSkin) {
    drive(7);
    auto unlocks = RaceRewards::shareUnlocks();
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].car, 23);
    for (const auto& u : unlocks) RaceRewards::grant(u);
    // The grant selected car 23, so car 7 has to be chosen again before its own skin can be
    // offered.
    drive(7);
    unlocks = RaceRewards::shareUnlocks();
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].car, 7);
    EXPECT_EQ(unlocks[0].skin, 2);
    RaceRewards::grant(unlocks[0]);
    EXPECT_TRUE(RaceRewards::shareUnlocks().empty());
    drive(3);  // no share skin
    // Car 23 is owned by now, so the empty list here is down to car 3 alone.
    EXPECT_TRUE(RaceRewards::shareUnlocks().empty());
}

}  // namespace
