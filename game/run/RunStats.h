// RunStats: the numbers of one run that its rules read and change: score, coins, chains,
// fuel, the police wave state and the mission counters. SceneGame holds one; RunTables
// holds the rules' tables over it.
#pragma once

struct RunStats {
    int score = 0;     // +1 per driven frame, +10 per coin
    int runCoins = 0;  // coins earned in this run
    int coinsTaken = 0;
    int combo = 0, bestCombo = 0;
    float fuel = 100.0f;
    float secondsAlive = 0.0f;
    int framesDriven = 0;
    int deathCount = 0;
    int deathCause = 0;  // 0 none, 1 train, 2 "CUNT1", 3 "CUNT4", 4 "TILE", 5 glass
    int nitroUses = 0;

    // Police waves.
    bool proMode = false;
    int policeCount = 0, policeMax = 0;
    int policeAssetMax = 0;
    int policeBase = 22000;
    bool waveActive = false, waveAnnounced = false;
    int waveNumber = 0, wavesSurvived = 0;
    int waveBarBase = 0, waveBarSpan = 1;

    // Mission counters.
    int bigCoins = 0, magnetsTaken = 0, shieldsTaken = 0, birdsScared = 0, magnetPulls = 0;
    int policeDestroyed = 0, buttonsPressed = 0;
    bool tutorialGoalReached = false;
    int combo5Count = 0, combo10Count = 0, combo15Count = 0, combo20Count = 0, combo30Count = 0;
    int combo50Count = 0, combo75Count = 0, combo100Count = 0;
    int carLevel = 0, magnetUpgrade = 0, shieldUpgrade = 0;
};
