// RunTables: the rules of a run that are tables: the coin-chain milestones, the police wave
// rules of normal and pro mode, and the two missions of each of the 30 mission levels. Each
// table is data in RunTables.cpp; the functions here apply one row to a RunStats and tell the
// scene what to show.
#pragma once

#include <string>

#include "game/run/RunStats.h"

class RunTables {
public:
    static constexpr int kMissionLevels = 30;
    static constexpr int kFirstProModeScore = 7001;  // normal mode: from here pro mode, waves stopped

    // --- Coin chains ---
    struct MilestoneEffect {
        int divisor = 0;         // the row that matched; 0: none
        int greatNumber = 0;     // praise text "Great%i"; 0: none
        std::string suffix;      // appended to the praise text (" +10")
        const char* textKey = nullptr;  // praise by its own text key ("cool", "SkillBonus")
        bool skillBonus = false;  // the green "+25 " label, shown even with praise words off
        bool onCar = false;       // the praise goes on the car sprite
        const char* designEvent = nullptr;
        bool popHaptic = false;
    };
    // Applies the first milestone row that chain length c matches: counters and coins.
    static MilestoneEffect applyMilestone(RunStats& stats, int c);

    // --- Police waves ---
    struct WaveTick {
        bool reachPro = false;          // log the pro-mode events and store it
        bool proUserProperty = false;   // and set the user property too (the 7000 rule)
    };
    // One half-second tick's wave rule for the score; changes the wave fields of stats.
    static WaveTick applyWaveRule(RunStats& stats);
    // The wave bar's percentage for the score.
    static float waveBarPercent(const RunStats& stats);

    // --- Missions ---
    enum class Counter {
        Always, RunCoins, TutorialGoal, ShieldsTaken, SecondsAlive, Combo15, BigCoins, BirdsScared, Score,
        WavesSurvived, Combo10, CarLevel, MagnetUpgrade, MagnetsTaken, ShieldUpgrade, Combo20, PoliceDestroyed,
        Combo50, Combo75, Combo100, DeathByTrain, NitroUses, Combo30
    };
    struct Goal {
        Counter counter;
        float target;
    };
    // Level 1…30 (clamped), mission 1 or 2.
    static Goal goal(int level, int mission);
    static bool isDone(const Goal& goal, const RunStats& stats);
    // The bar while not done: counter / target × 100 (at most 100).
    static float progressPercent(const Goal& goal, const RunStats& stats);
    static float counterValue(Counter counter, const RunStats& stats);
};
