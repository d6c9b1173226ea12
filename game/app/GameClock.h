// The race's stopwatch (seconds since the last reset), advanced by the race's frame update.
#pragma once

class GameClock {
public:
    static GameClock* getInstance();

    virtual ~GameClock() = default;
    // Adds dt seconds.
    void update(float dt) { clock_ += dt; }
    void reset() { clock_ = 0.0f; }
    virtual float getClock() { return clock_; }

protected:
    GameClock() = default;

private:
    float clock_ = 0.0f;
};
