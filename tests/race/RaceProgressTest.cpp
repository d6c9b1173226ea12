// The rules that decide a race: the checkpoint sequence and laps, the coin race's decision,
// the maps' modes and the combo milestones of race coins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/multiplayer/RaceProgress.h"

namespace {

using Pass = RaceProgress::Pass;
using Result = RaceProgress::Result;

// Each row feeds its names to a tracker and checks where that leaves it. Only the successor of the
// last counted checkpoint is accepted, from CPOINT2 up to CPOINT5, and CPOINT1 then closes the
// lap. Any other name returns Ignored and leaves the state alone, so a driver who missed one can
// still go back for it.
TEST(RaceProgress, CheckpointsCountOnlyInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> passed;
        int laps;
        // Number of the checkpoint counted last, 1 at the start: after CPOINT2 it is 2, and
        // CPOINT4 is ignored because 3 is due.
        int next;
        // What the final name of the row returned; the earlier results are overwritten in the
        // loop.
        Pass last;
    };
    const Case cases[] = {
        {"the start line before the rest is no lap", {"CPOINT1"}, 0, 1, Pass::Ignored},
        {"skipping a checkpoint stops the sequence", {"CPOINT2", "CPOINT4", "CPOINT5", "CPOINT1"}, 0, 2, Pass::Ignored},
        {"backwards counts nothing", {"CPOINT5", "CPOINT4", "CPOINT3", "CPOINT2"}, 0, 2, Pass::Advanced},
        {"the same checkpoint twice counts once", {"CPOINT2", "CPOINT2", "CPOINT3"}, 0, 3, Pass::Advanced},
        {"one lap", {"CPOINT2", "CPOINT3", "CPOINT4", "CPOINT5", "CPOINT1"}, 1, 1, Pass::Lap},
        {"an out-of-order pass in between is ignored",
         {"CPOINT2", "CPOINT1", "CPOINT3", "CPOINT5", "CPOINT4", "CPOINT5", "CPOINT1"}, 1, 1, Pass::Lap},
        {"two laps finish",
         {"CPOINT2", "CPOINT3", "CPOINT4", "CPOINT5", "CPOINT1", "CPOINT2", "CPOINT3", "CPOINT4", "CPOINT5", "CPOINT1"},
         2, 1, Pass::Finished},
        {"names that are no checkpoint", {"CPOINT", "CPOINT22", "CPOINT0", "CPOINT6", "Back"}, 0, 1, Pass::Ignored},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so no lap or position carries over from the one before.
        RaceProgress progress;
        Pass last = Pass::Ignored;
        for (const std::string& name : c.passed) last = progress.passCheckpoint(name);
        EXPECT_EQ(progress.laps(), c.laps) << c.what;
        EXPECT_EQ(progress.nextCheckpoint(), c.next) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

// The higher count wins and equal counts draw, even 0 to 0. The result is seen from the side whose
// coins come first: 3 against 5 is Lost.
TEST(RaceProgress, CoinRaceDecision) {
    struct Case {
        int mine, theirs;
        Result result;
        const char* name;
    };
    const Case cases[] = {{5, 3, Result::Won, "won"},   {3, 5, Result::Lost, "lost"},  {4, 4, Result::Draw, "draw"},
                          {0, 0, Result::Draw, "draw"}, {0, 1, Result::Lost, "lost"}, {1, 0, Result::Won, "won"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RaceProgress::coinResult(c.mine, c.theirs), c.result) << c.mine << " against " << c.theirs;
        // Compares the characters, since equal text need not share one address.
        EXPECT_STREQ(RaceProgress::resultName(c.result), c.name);
    }
    // No pair of counts above gives None, so its name is checked apart.
    EXPECT_STREQ(RaceProgress::resultName(Result::None), "none");
}

TEST(RaceProgress, RacingMapsAndCoinMaps) {
    for (int map : {1, 4, 5, 6, 11}) EXPECT_EQ(RaceProgress::modeForMap(map), RaceProgress::Mode::Racing) << map;
    // Together the two lists cover 0 to 12; the edges 0 and 12 fall to coins as well.
    for (int map : {0, 2, 3, 7, 8, 9, 10, 12}) EXPECT_EQ(RaceProgress::modeForMap(map), RaceProgress::Mode::Coins) << map;
}

TEST(RaceProgress, ComboMilestones) {
    struct Case {
        int c;
        // 0 stands for no number at this count.
        int great;
        const char* textKey;
        // Coins on top of the one picked up, which is why the last two checks add 1.
        int bonus;
        bool ribbon;
        const char* designEvent;
    };
    const Case cases[] = {
        {1, 0, nullptr, 0, false, nullptr},        {5, 0, "cool", 0, false, nullptr},
        {10, 0, nullptr, 9, false, "GamePlay:10X"}, {15, 0, nullptr, 0, false, "GamePlay:15X"},
        {20, 0, nullptr, 0, false, "GamePlay:20X"}, {25, 0, "SkillBonus", 24, true, "GamePlay:50X"},
        {30, 9, nullptr, 0, false, nullptr},        {45, 12, nullptr, 0, false, nullptr},
        {50, 8, nullptr, 0, false, nullptr},        {55, 13, nullptr, 0, false, nullptr},
        {60, 14, nullptr, 0, false, nullptr},       {90, 20, nullptr, 0, false, nullptr},
        {95, 21, nullptr, 0, false, nullptr},       {100, 22, nullptr, 0, true, nullptr},
        {120, 14, nullptr, 0, false, nullptr},      {150, 17, nullptr, 0, false, nullptr},
        {200, 22, nullptr, 0, true, nullptr},       {35, 10, nullptr, 0, false, nullptr},
    };
    // The first row that matches wins: 150 is a multiple of 75 before one of 50.
    for (const Case& c : cases) {
        const RaceProgress::Milestone m = RaceProgress::comboMilestone(c.c);
        EXPECT_EQ(m.greatNumber, c.great) << c.c;
        // Null is turned into an empty string on both sides, so the check treats the two as the
        // same.
        EXPECT_STREQ(m.textKey ? m.textKey : "", c.textKey ? c.textKey : "") << c.c;
        EXPECT_EQ(m.bonus, c.bonus) << c.c;
        EXPECT_EQ(m.ribbon, c.ribbon) << c.c;
        EXPECT_STREQ(m.designEvent ? m.designEvent : "", c.designEvent ? c.designEvent : "") << c.c;
    }
    // The 25th coin of a combo is worth 25 and the 10th worth 10.
    EXPECT_EQ(1 + RaceProgress::comboMilestone(25).bonus, 25);
    EXPECT_EQ(1 + RaceProgress::comboMilestone(10).bonus, 10);
}

}  // namespace
