// The run's tables, one test each: chain milestones, the wave rules of both modes, and the
// missions' goals and bars.
#include <gtest/gtest.h>

#include "game/run/RunTables.h"

namespace {

// Each row applies one chain length to fresh stats and checks both outputs of applyMilestone: the
// effect it returns and the coins and counters it writes into the stats. The rows fix the order of
// the match, since a chain can be a multiple of several divisors.
TEST(RunTablesTest, ChainMilestonesFirstMatchOnly) {
    struct Case {
        int chain;
        int divisor;        // the row that matches (0: none)
        int coins;          // bonus coins
        int RunStats::*counter;  // the one counter that goes up (null: none)
        int great;
        const char* design;
    };
    // Chain 4 matches nothing, while 35, 65, 70 and 95 match a row that pays no coins and raises
    // no counter, so a match is seen from the divisor and not from its rewards. 60 is also a
    // multiple of 30, 20, 15, 10 and 5, yet must report 60.
    const Case cases[] = {
        {4, 0, 0, nullptr, 0, nullptr},
        {5, 5, 0, &RunStats::combo5Count, 0, nullptr},
        {10, 10, 9, &RunStats::combo10Count, 2, "GamePlay:10X"},
        {15, 15, 14, &RunStats::combo15Count, 0, "GamePlay:15X"},
        {20, 20, 19, &RunStats::combo20Count, 3, "GamePlay:20X"},
        {25, 25, 0, nullptr, 0, "GamePlay:50X"},
        {30, 30, 0, &RunStats::combo30Count, 9, nullptr},
        {35, 35, 0, nullptr, 0, nullptr},
        {40, 40, 0, nullptr, 11, nullptr},
        {45, 45, 0, nullptr, 12, nullptr},
        {50, 50, 25, &RunStats::combo50Count, 0, nullptr},
        {60, 60, 0, nullptr, 14, nullptr},
        {65, 65, 0, nullptr, 0, nullptr},
        {70, 70, 0, nullptr, 0, nullptr},
        {75, 75, 0, &RunStats::combo75Count, 16, nullptr},
        {80, 80, 0, nullptr, 18, nullptr},
        {90, 90, 0, nullptr, 20, nullptr},
        {95, 95, 0, nullptr, 0, nullptr},
        // 100 is also a multiple of 50, 25, 20, 10 and 5: only its own row counts.
        {100, 100, 100, &RunStats::combo100Count, 22, nullptr},
        {150, 75, 0, &RunStats::combo75Count, 16, nullptr},  // 75 comes before 50
        {200, 100, 100, &RunStats::combo100Count, 22, nullptr},
    };
    // The counters checked after every row. A counter left out of this list could go up by mistake
    // without failing the test.
    int RunStats::*const all[] = {&RunStats::combo5Count,  &RunStats::combo10Count, &RunStats::combo15Count,
                                  &RunStats::combo20Count, &RunStats::combo30Count, &RunStats::combo50Count,
                                  &RunStats::combo75Count, &RunStats::combo100Count};
    for (const Case& c : cases) {
        // New stats for each row, because the coins and counters add up and the expected values
        // are those of a single call.
        RunStats stats;
        const RunTables::MilestoneEffect effect = RunTables::applyMilestone(stats, c.chain);
        EXPECT_EQ(effect.divisor, c.divisor) << c.chain;
        EXPECT_EQ(stats.runCoins, c.coins) << c.chain;
        EXPECT_EQ(effect.greatNumber, c.great) << c.chain;
        // Null is compared as an empty string on both sides, so a row without a design event
        // accepts either.
        EXPECT_STREQ(effect.designEvent ? effect.designEvent : "", c.design ? c.design : "") << c.chain;
        // A row whose counter is null equals no entry of the list, so all of them must stay 0.
        for (int RunStats::*counter : all) EXPECT_EQ(stats.*counter, counter == c.counter ? 1 : 0) << c.chain;
    }
    // These calls share one stats object; only the returned effects are read, so what piles up in
    // it does not matter.
    RunStats stats;
    EXPECT_TRUE(RunTables::applyMilestone(stats, 50).skillBonus);
    EXPECT_STREQ(RunTables::applyMilestone(stats, 5).textKey, "cool");
    EXPECT_TRUE(RunTables::applyMilestone(stats, 45).onCar);
    EXPECT_TRUE(RunTables::applyMilestone(stats, 10).popHaptic);
    EXPECT_EQ(RunTables::applyMilestone(stats, 10).suffix, " +10");
}

// One tick per row, from a prepared state. The scores sit on both sides of the limits, which are
// exclusive below: in normal mode 1500 changes nothing, 1501 opens a wave, 2500 is still inside it
// and 2501 ends it.
TEST(RunTablesTest, WaveRulesOfBothModes) {
    struct Case {
        bool pro;
        // From 12001 on in pro mode the waves follow this base. With 14000 the wave covers 14001
        // to 16000, and 16001 ends it and moves the base on by 3000 to 17000. A score far past the
        // window still moves it one step only: 25000 with base 17000 gives 20000, not a base near
        // the score.
        int base;  // policeBase before the tick
        int score;
        // Wherever a rule starts or ends a wave, this is the opposite of the expected flag, so a
        // rule that forgets to write it fails.
        bool activeBefore;
        bool active;
        int policeMax;
        int assetMax;  // -1: not changed from 99
        int baseAfter;
        bool reachPro;
        int barBase, barSpan;  // -1: not changed from 7, 7
    };
    const Case cases[] = {
        // Normal mode.
        {false, 22000, 1500, true, true, 7, -1, 22000, false, -1, -1},  // below every rule: unchanged
        {false, 22000, 1501, false, true, 2, 2, 22000, false, 1500, 1000},
        {false, 22000, 2500, false, true, 2, 2, 22000, false, 1500, 1000},
        {false, 22000, 2501, true, false, 0, -1, 22000, false, -1, -1},
        {false, 22000, 3501, false, true, 4, 3, 22000, false, 3500, 3500},
        {false, 22000, 5500, false, true, 4, 3, 22000, false, 3500, 3500},
        {false, 22000, 5501, true, true, 7, -1, 22000, true, 0, 1000},  // pro mode; the wave goes on
        {false, 22000, 7001, true, false, 0, 3, 22000, true, 0, 1000},
        // Pro mode.
        {true, 22000, 1000, true, true, 7, -1, 22000, false, -1, -1},
        {true, 22000, 1001, false, true, 4, 2, 22000, false, 1000, 2000},
        {true, 22000, 3001, true, false, 0, -1, 22000, false, -1, -1},
        {true, 22000, 4001, false, true, 6, 3, 22000, false, 4000, 2000},
        {true, 22000, 6001, true, false, 0, 3, 22000, false, -1, -1},
        {true, 22000, 7001, false, true, 8, 4, 22000, false, 7000, 2000},
        {true, 22000, 9001, true, false, 0, 5, 22000, false, -1, -1},
        {true, 22000, 10001, false, true, 10, 5, 22000, false, 10000, 2000},
        {true, 22000, 12001, true, false, 0, 5, 14000, false, -1, -1},
        {true, 14000, 14001, false, true, 12, 6, 14000, false, 14000, 2000},
        {true, 14000, 16000, false, true, 12, 6, 14000, false, 14000, 2000},
        {true, 14000, 16001, true, false, 0, 6, 17000, false, -1, -1},
        {true, 17000, 17001, false, true, 12, 6, 17000, false, 17000, 2000},
        {true, 17000, 25000, true, false, 0, 6, 20000, false, -1, -1},  // a late window steps B on
    };
    for (const Case& c : cases) {
        RunStats s;
        s.proMode = c.pro;
        s.policeBase = c.base;
        s.score = c.score;
        s.waveActive = c.activeBefore;
        // Start values that no rule in the table writes, so an untouched field can be told from
        // one set to its expected value.
        s.policeMax = 7;
        s.policeAssetMax = 99;
        s.waveBarBase = s.waveBarSpan = 7;
        const RunTables::WaveTick tick = RunTables::applyWaveRule(s);
        const std::string what = std::string(c.pro ? "pro " : "normal ") + std::to_string(c.score);
        EXPECT_EQ(s.waveActive, c.active) << what;
        EXPECT_EQ(s.policeMax, c.policeMax) << what;
        EXPECT_EQ(s.policeAssetMax, c.assetMax < 0 ? 99 : c.assetMax) << what;
        EXPECT_EQ(s.policeBase, c.baseAfter) << what;
        EXPECT_EQ(tick.reachPro, c.reachPro) << what;
        // The switch is written into the stats as well as reported in the tick, so the next tick
        // uses the pro rules. Rows already in pro mode expect no second report.
        EXPECT_EQ(s.proMode, c.pro || c.reachPro) << what;
        EXPECT_EQ(s.waveBarBase, c.barBase < 0 ? 7 : c.barBase) << what;
        EXPECT_EQ(s.waveBarSpan, c.barSpan < 0 ? 7 : c.barSpan) << what;
    }
    RunStats s;
    s.score = 7001;
    EXPECT_TRUE(RunTables::applyWaveRule(s).proUserProperty);
    // The first tick has changed the mode, wave and bar fields, so the 6000 case needs fresh
    // stats.
    s = RunStats();
    s.score = 6000;
    EXPECT_FALSE(RunTables::applyWaveRule(s).proUserProperty);
    s.score = 2000;
    s.waveBarBase = 1500;
    s.waveBarSpan = 1000;
    // The bar shows the share of the span covered since its base: (2000 - 1500) / 1000 is 50
    // percent.
    EXPECT_FLOAT_EQ(RunTables::waveBarPercent(s), 50.0f);
}

// One stats object is filled step by step, so the checks depend on their order. The arguments of
// goal are the level and the mission, 1 or 2, within it.
TEST(RunTablesTest, MissionGoalsAndBars) {
    RunStats s;
    // Level 1: 50 coins; the second mission of the tutorial levels is always done.
    EXPECT_FALSE(RunTables::isDone(RunTables::goal(1, 1), s));
    s.runCoins = 25;
    EXPECT_FLOAT_EQ(RunTables::progressPercent(RunTables::goal(1, 1), s), 50.0f);
    // Reaching the target exactly is enough: 50 of 50 coins is done.
    s.runCoins = 50;
    EXPECT_TRUE(RunTables::isDone(RunTables::goal(1, 1), s));
    for (int level = 1; level <= 3; ++level) EXPECT_TRUE(RunTables::isDone(RunTables::goal(level, 2), s));
    // Level 6: 4000 points and one wave survived.
    s.score = 3999;
    EXPECT_FALSE(RunTables::isDone(RunTables::goal(6, 1), s));
    s.score = 4000;
    EXPECT_TRUE(RunTables::isDone(RunTables::goal(6, 1), s));
    // The score that completes the first mission leaves the second open, as each reads its own
    // counter.
    EXPECT_FALSE(RunTables::isDone(RunTables::goal(6, 2), s));
    s.wavesSurvived = 1;
    EXPECT_TRUE(RunTables::isDone(RunTables::goal(6, 2), s));
    // Level 22: only a train death completes it; another cause fills the bar.
    s.deathCause = 3;
    // The cause must be equal, not at least as large: 3 is above 1 and still fails. A full bar
    // therefore does not mean a finished mission, and only isDone can decide that.
    EXPECT_FALSE(RunTables::isDone(RunTables::goal(22, 1), s));
    EXPECT_FLOAT_EQ(RunTables::progressPercent(RunTables::goal(22, 1), s), 100.0f);
    s.deathCause = 1;
    EXPECT_TRUE(RunTables::isDone(RunTables::goal(22, 1), s));
    // Level 30 and beyond read the last row.
    s.combo100Count = 2;
    EXPECT_TRUE(RunTables::isDone(RunTables::goal(31, 2), s));
    // Level 30 is read field by field to pin the last row itself, while level 31 above shows that
    // a higher level does not run off the table.
    EXPECT_EQ(RunTables::goal(30, 1).counter, RunTables::Counter::PoliceDestroyed);
    EXPECT_FLOAT_EQ(RunTables::goal(30, 1).target, 36.0f);
}

}  // namespace
