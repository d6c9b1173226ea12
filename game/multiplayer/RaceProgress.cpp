/*
 * Decides a race from three kinds of input: checkpoint names, final coin counts and combo lengths.
 * Only passCheckpoint() keeps state, the last accepted checkpoint and the laps done; the other
 * rules are pure functions of their arguments.
 */
#include "game/multiplayer/RaceProgress.h"

RaceProgress::Mode RaceProgress::modeForMap(int map) {
    switch (map) {
    case 1: case 4: case 5: case 6: case 11: return Mode::Racing;
    default: return Mode::Coins;
    }
}

RaceProgress::Result RaceProgress::coinResult(int mine, int theirs) {
    if (theirs > mine) return Result::Lost;
    if (theirs == mine) return Result::Draw;
    return Result::Won;
}

const char* RaceProgress::resultName(Result result) {
    switch (result) {
    case Result::Won: return "won";
    case Result::Lost: return "lost";
    case Result::Draw: return "draw";
    case Result::None: break;
    }
    return "none";
}

RaceProgress::Pass RaceProgress::passCheckpoint(const std::string& name) {
    const std::string prefix = "CPOINT";
    // The length test allows exactly one character after the prefix, so "CPOINT12" is ignored.
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return Pass::Ignored;
    const int n = name.back() - '0';
    // next_ holds the checkpoint last accepted, so with next_ = 3 only "CPOINT4" advances; repeats
    // and skipped ones change nothing.
    if (n >= 2 && n <= kCheckpoints && n == next_ + 1) {
        next_ = n;
        return Pass::Advanced;
    }
    // next_ starts at 1, so crossing the line at the start is ignored. The order 2, 3, 4, 5, 1
    // gives Lap the first time and Finished the second.
    if (n == 1 && next_ == kCheckpoints) {
        next_ = 1;
        ++laps_;
        return laps_ >= kLapsToWin ? Pass::Finished : Pass::Lap;
    }
    return Pass::Ignored;
}

// The order of the tests matters, as many counts fit several rows: 150 divides by 75 and by 50,
// and the earlier 75 wins, giving 13 + 20 / 5 = 17.
RaceProgress::Milestone RaceProgress::comboMilestone(int c) {
    Milestone m;
    if (c <= 0) return m;
    if (c % 100 == 0) {
        m.greatNumber = 22;
        m.ribbon = true;
        return m;
    }
    // 95 … 55 praise Great21 … Great13, 50 Great8, 45 … 30 Great12 … Great9.
    for (int d = 95; d >= 55; d -= 5)
        if (c % d == 0) {
            m.greatNumber = 13 + (d - 55) / 5;
            return m;
        }
    if (c % 50 == 0) {
        m.greatNumber = 8;
        return m;
    }
    for (int d = 45; d >= 30; d -= 5)
        if (c % d == 0) {
            m.greatNumber = 9 + (d - 30) / 5;
            return m;
        }
    if (c % 25 == 0) {
        m.designEvent = "GamePlay:50X";
        m.textKey = "SkillBonus";
        m.suffix = "+25 ";
        // The bonus comes on top of the coin itself, so 24 makes the 25 shown, as 9 makes the 10
        // further down.
        m.bonus = 24;
        m.ribbon = true;
    } else if (c % 20 == 0) {
        m.designEvent = "GamePlay:20X";
    } else if (c % 15 == 0) {
        m.designEvent = "GamePlay:15X";
    } else if (c % 10 == 0) {
        m.designEvent = "GamePlay:10X";
        m.label = "+10";
        m.bonus = 9;
    } else if (c % 5 == 0) {
        m.textKey = "cool";
    }
    return m;
}
