/*
 * Turns the rules of a run into table lookups over a RunStats that the caller owns. Chain
 * milestones and police waves are searched from the top and the first matching row is applied, so
 * the order of the rows is part of the rules; missions are indexed by level instead. Milestones
 * and waves change the stats and hand back what the scene has to show or log, while the bar and
 * mission functions only read them. The tables are constant: what carries over between ticks, such
 * as the moving police base, lives in RunStats.
 */
#include "game/run/RunTables.h"

#include <algorithm>
#include <vector>

namespace {

// --- Coin-chain milestones: first row whose divisor divides the chain length. ---
struct MilestoneRow {
    int divisor;
    int RunStats::*counter;  // null: none
    int greatNumber;
    const char* suffix;
    const char* textKey;
    bool skillBonus;
    bool onCar;
    const char* designEvent;
    bool popHaptic;
    // Added on top of the coin's own value: an ordinary coin pays 1, so the 9 of the 10 row makes
    // up the 10 that its suffix shows.
    int coins;
};

// Rows run from the largest divisor down, so the rarest match wins: chain 30 takes the 30 row
// rather than 15, 10 or 5, and chain 150 takes 75. Rows that award nothing still matter because
// they end the search; without the 35 row, chain 35 would fall through to 5 and show its praise.
const std::vector<MilestoneRow> kMilestones = {
    {100, &RunStats::combo100Count, 22, "", nullptr, false, false, nullptr, false, 100},
    {95, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {90, nullptr, 20, "", nullptr, false, false, nullptr, false, 0},
    {85, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {80, nullptr, 18, "", nullptr, false, false, nullptr, false, 0},
    {75, &RunStats::combo75Count, 16, "", nullptr, false, false, nullptr, false, 0},
    {70, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {65, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {60, nullptr, 14, "", nullptr, false, false, nullptr, false, 0},
    {55, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {50, &RunStats::combo50Count, 0, "", "SkillBonus", true, false, nullptr, false, 25},
    {45, nullptr, 12, "", nullptr, false, true, nullptr, false, 0},
    {40, nullptr, 11, "", nullptr, false, false, nullptr, false, 0},
    {35, nullptr, 0, "", nullptr, false, false, nullptr, false, 0},
    {30, &RunStats::combo30Count, 9, "", nullptr, false, false, nullptr, false, 0},
    {25, nullptr, 0, "", nullptr, false, false, "GamePlay:50X", false, 0},
    {20, &RunStats::combo20Count, 3, " +20", nullptr, false, false, "GamePlay:20X", false, 19},
    {15, &RunStats::combo15Count, 0, "", nullptr, false, false, "GamePlay:15X", false, 14},
    {10, &RunStats::combo10Count, 2, " +10", nullptr, false, false, "GamePlay:10X", true, 9},
    {5, &RunStats::combo5Count, 0, "", "cool", false, false, nullptr, false, 0},
};

// --- Police waves: first row whose minimum score the score reaches. ---
enum class Wave { Start, Stop, ReachPro };
constexpr int kFromBase = 1 << 30;  // base column: the moving pro-mode base B
constexpr int kKeep = -1;           // asset column: unchanged

struct WaveRow {
    int minScore;      // the score reaches the row at minScore (+ B when relative)
    bool relative;     // minScore counts from B
    Wave action;
    int policeMax;
    int base, span;    // bar range of a started wave; base kFromBase = B
    int assetMax;      // kKeep: unchanged
    int setBase;       // kKeep: B unchanged
    int addBase;
};

// Highest score first, since the search stops at the first row reached: score 2600 meets the 2501
// row, which ends the wave begun at 1501. Below 1501 no row matches and the wave fields stay as
// they are.
const std::vector<WaveRow> kNormalWaves = {
    {5501, false, Wave::ReachPro, 0, 0, 1000, kKeep, kKeep, 0},
    {3501, false, Wave::Start, 4, 3500, 3500, 3, kKeep, 0},
    {2501, false, Wave::Stop, 0, 0, 0, kKeep, kKeep, 0},
    {1501, false, Wave::Start, 2, 1500, 1000, 2, kKeep, 0},
};

// The rows relative to B must come first, because from 12001 on the absolute Stop row matches too.
// With B at 22000, score 12001 passes over both, stops the wave and sets B to 14000; at 14001 the
// second row starts a wave whose bar counts from 14000, and at 16001 the first row stops it and
// moves B to 17000.
const std::vector<WaveRow> kProWaves = {
    {2001, true, Wave::Stop, 0, 0, 0, 6, kKeep, 3000},
    {1, true, Wave::Start, 12, kFromBase, 2000, 6, kKeep, 0},
    {12001, false, Wave::Stop, 0, 0, 0, 5, 14000, 0},
    {10001, false, Wave::Start, 10, 10000, 2000, 5, kKeep, 0},
    {9001, false, Wave::Stop, 0, 0, 0, 5, kKeep, 0},
    {7001, false, Wave::Start, 8, 7000, 2000, 4, kKeep, 0},
    {6001, false, Wave::Stop, 0, 0, 0, 3, kKeep, 0},
    {4001, false, Wave::Start, 6, 4000, 2000, 3, kKeep, 0},
    {3001, false, Wave::Stop, 0, 0, 0, kKeep, kKeep, 0},
    {1001, false, Wave::Start, 4, 1000, 2000, 2, kKeep, 0},
};

// --- Missions of the levels 1…30. ---
using C = RunTables::Counter;
struct MissionRow {
    RunTables::Goal first, second;
};
// Indexed by level - 1, so the order of the rows is the order of the levels. A second goal of
// Always leaves a level with one real mission.
const MissionRow kMissions[RunTables::kMissionLevels] = {
    {{C::RunCoins, 50}, {C::Always, 0}},          // 1
    {{C::TutorialGoal, 1}, {C::Always, 0}},       // 2
    {{C::ShieldsTaken, 1}, {C::Always, 0}},       // 3
    {{C::SecondsAlive, 30}, {C::Combo15, 1}},     // 4
    {{C::BigCoins, 5}, {C::BirdsScared, 50}},     // 5
    {{C::Score, 4000}, {C::WavesSurvived, 1}},    // 6
    {{C::SecondsAlive, 60}, {C::Combo10, 5}},     // 7
    {{C::RunCoins, 300}, {C::CarLevel, 2}},       // 8
    {{C::BirdsScared, 100}, {C::MagnetUpgrade, 1}},  // 9
    {{C::SecondsAlive, 120}, {C::Score, 7000}},   // 10
    {{C::MagnetsTaken, 5}, {C::BirdsScared, 200}},   // 11
    {{C::ShieldUpgrade, 1}, {C::Combo20, 5}},     // 12
    {{C::WavesSurvived, 3}, {C::BigCoins, 20}},   // 13
    {{C::PoliceDestroyed, 12}, {C::Score, 9000}},  // 14
    {{C::BigCoins, 20}, {C::SecondsAlive, 120}},  // 15
    {{C::WavesSurvived, 4}, {C::Combo50, 2}},     // 16
    {{C::RunCoins, 1000}, {C::ShieldsTaken, 3}},  // 17
    {{C::Combo75, 1}, {C::BirdsScared, 250}},     // 18
    {{C::BigCoins, 50}, {C::Combo50, 3}},         // 19
    {{C::Score, 12000}, {C::RunCoins, 1500}},     // 20
    {{C::WavesSurvived, 4}, {C::Combo100, 1}},    // 21
    {{C::DeathByTrain, 1}, {C::SecondsAlive, 180}},  // 22
    {{C::BirdsScared, 300}, {C::NitroUses, 20}},  // 23
    {{C::WavesSurvived, 4}, {C::RunCoins, 1500}},  // 24
    {{C::Combo30, 6}, {C::BigCoins, 50}},         // 25
    {{C::Score, 15000}, {C::ShieldsTaken, 3}},    // 26
    {{C::WavesSurvived, 4}, {C::BirdsScared, 300}},  // 27
    {{C::Combo75, 2}, {C::RunCoins, 1500}},       // 28
    {{C::WavesSurvived, 5}, {C::SecondsAlive, 240}},  // 29
    {{C::PoliceDestroyed, 36}, {C::Combo100, 2}},  // 30
};

}  // namespace

RunTables::MilestoneEffect RunTables::applyMilestone(RunStats& stats, int c) {
    MilestoneEffect effect;
    // Zero is divisible by all the divisors, so without this check an empty chain would take the
    // 100 row and its coins.
    if (c <= 0) return effect;
    for (const MilestoneRow& row : kMilestones) {
        if (c % row.divisor != 0) continue;
        if (row.counter) ++(stats.*row.counter);
        stats.runCoins += row.coins;
        effect.divisor = row.divisor;
        effect.greatNumber = row.greatNumber;
        effect.suffix = row.suffix;
        effect.textKey = row.textKey;
        effect.skillBonus = row.skillBonus;
        effect.onCar = row.onCar;
        effect.designEvent = row.designEvent;
        effect.popHaptic = row.popHaptic;
        return effect;
    }
    return effect;
}

// Applies the first row the score has reached in the table of the mode the tick began with. Score
// 5600 in normal mode matches ReachPro; only the next tick reads the pro table, where, with B at
// 22000, the 4001 row starts a wave of 6.
RunTables::WaveTick RunTables::applyWaveRule(RunStats& s) {
    WaveTick tick;
    const int score = s.score;
    // Catches a score already past 7000 in normal mode and ends any wave. The search below then
    // still meets the 5501 row, which sets the bar range and leaves the asset limit alone.
    if (!s.proMode && score >= kFirstProModeScore) {
        tick.reachPro = true;
        tick.proUserProperty = true;
        s.policeAssetMax = 3;
        s.waveActive = false;
        s.policeMax = 0;
    }
    const bool pro = s.proMode;
    const std::vector<WaveRow>& rows = pro ? kProWaves : kNormalWaves;
    for (const WaveRow& row : rows) {
        // Widened to 64 bits so that adding a large B can't overflow an int.
        const long long from = row.minScore + (row.relative ? static_cast<long long>(s.policeBase) : 0);
        if (score < from) continue;
        switch (row.action) {
            case Wave::ReachPro:
                if (!tick.reachPro) tick.reachPro = true;
                s.waveBarBase = row.base;
                s.waveBarSpan = row.span;
                break;
            case Wave::Start:
                s.waveActive = true;
                s.policeMax = row.policeMax;
                s.waveBarBase = row.base == kFromBase ? s.policeBase : row.base;
                s.waveBarSpan = row.span;
                break;
            case Wave::Stop:
                s.waveActive = false;
                s.policeMax = 0;
                break;
        }
        if (row.assetMax != kKeep) s.policeAssetMax = row.assetMax;
        if (row.setBase != kKeep) s.policeBase = row.setBase;
        s.policeBase += row.addBase;
        break;
    }
    if (tick.reachPro) s.proMode = true;
    return tick;
}

// Falls from 100 at the wave's base to 0 at its end: base 14000, span 2000 and score 14500 give
// 75. The result isn't clamped, and a span of 0 counts as 1 to avoid a division by zero.
float RunTables::waveBarPercent(const RunStats& s) {
    const float span = s.waveBarSpan != 0 ? static_cast<float>(s.waveBarSpan) : 1.0f;
    return 100.0f - static_cast<float>(s.score - s.waveBarBase) / span * 100.0f;
}

RunTables::Goal RunTables::goal(int level, int mission) {
    // Levels outside the table use the nearest row, which keeps the index valid; a mission number
    // other than 2 means the first.
    const MissionRow& row = kMissions[std::max(1, std::min(kMissionLevels, level)) - 1];
    return mission == 2 ? row.second : row.first;
}

// Brings whatever a goal counts to a float, so one comparison and one division serve all the
// missions; a flag becomes 0 or 1.
float RunTables::counterValue(Counter counter, const RunStats& s) {
    switch (counter) {
        case C::Always: return 0.0f;
        case C::RunCoins: return static_cast<float>(s.runCoins);
        case C::TutorialGoal: return s.tutorialGoalReached ? 1.0f : 0.0f;
        case C::ShieldsTaken: return static_cast<float>(s.shieldsTaken);
        case C::SecondsAlive: return s.secondsAlive;
        case C::Combo15: return static_cast<float>(s.combo15Count);
        case C::BigCoins: return static_cast<float>(s.bigCoins);
        case C::BirdsScared: return static_cast<float>(s.birdsScared);
        case C::Score: return static_cast<float>(s.score);
        case C::WavesSurvived: return static_cast<float>(s.wavesSurvived);
        case C::Combo10: return static_cast<float>(s.combo10Count);
        case C::CarLevel: return static_cast<float>(s.carLevel);
        case C::MagnetUpgrade: return static_cast<float>(s.magnetUpgrade);
        case C::MagnetsTaken: return static_cast<float>(s.magnetsTaken);
        case C::ShieldUpgrade: return static_cast<float>(s.shieldUpgrade);
        case C::Combo20: return static_cast<float>(s.combo20Count);
        case C::PoliceDestroyed: return static_cast<float>(s.policeDestroyed);
        case C::Combo50: return static_cast<float>(s.combo50Count);
        case C::Combo75: return static_cast<float>(s.combo75Count);
        case C::Combo100: return static_cast<float>(s.combo100Count);
        case C::DeathByTrain: return static_cast<float>(s.deathCause);
        case C::NitroUses: return static_cast<float>(s.nitroUses);
        case C::Combo30: return static_cast<float>(s.combo30Count);
    }
    return 0.0f;
}

bool RunTables::isDone(const Goal& goal, const RunStats& stats) {
    if (goal.counter == C::Always) return true;
    // A death by any other cause fills the train mission's bar without completing it.
    if (goal.counter == C::DeathByTrain) return stats.deathCause == 1;
    return counterValue(goal.counter, stats) >= goal.target;
}

float RunTables::progressPercent(const Goal& goal, const RunStats& stats) {
    if (goal.counter == C::Always) return 100.0f;
    // Always, whose target is 0, has returned above, so the table's goals never divide by zero
    // here. 150 of 300 coins gives 50.
    const float percent = counterValue(goal.counter, stats) / goal.target * 100.0f;
    return std::max(0.0f, std::min(100.0f, percent));
}
