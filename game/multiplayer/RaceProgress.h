// RaceProgress: the rules that decide a race, apart from the scene that shows it. A racing
// map is two laps through the checkpoints "CPOINT2" … "CPOINT5" and back over "CPOINT1", in
// that order (any other checkpoint changes nothing); a coin race is decided by the two
// counts when its clock runs out, equal counts being a draw.
#pragma once

#include <string>

class RaceProgress {
public:
    static constexpr int kLapsToWin = 2;
    static constexpr int kCheckpoints = 5;

    enum class Mode { Racing = 1, Coins = 3 };
    enum class Result { None, Won, Lost, Draw };
    enum class Pass { Ignored, Advanced, Lap, Finished };

    // Maps 1, 4, 5, 6 and 11 are racing maps; every other map is a coin map.
    static Mode modeForMap(int map);
    static Result coinResult(int mine, int theirs);
    static const char* resultName(Result result);

    // What the c-th coin of a combo adds and shows (first matching row of the table).
    struct Milestone {
        int greatNumber = 0;              // praise "Great%i" (red), 0: none
        const char* textKey = nullptr;    // praise by its own key, green ("SkillBonus", "cool")
        const char* suffix = "";          // after the praise text
        const char* label = nullptr;      // a green label shown whatever the praise setting ("+10")
        const char* designEvent = nullptr;
        int bonus = 0;                    // coins on top of the coin itself
        bool ribbon = false;              // ribbon particles and the new-car sound
    };
    static Milestone comboMilestone(int c);

    // The checkpoint named `name` ("CPOINT1" … "CPOINT5") was passed by the local car.
    Pass passCheckpoint(const std::string& name);
    int laps() const { return laps_; }
    int nextCheckpoint() const { return next_; }

private:
    int laps_ = 0;
    int next_ = 1;
};
