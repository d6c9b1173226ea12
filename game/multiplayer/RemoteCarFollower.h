// RemoteCarFollower: how the opponent's car is moved toward where its last motion message
// says it is, so that it glides between messages instead of jumping. The message's age is
// clamped by the mean of the last seven ages; a car off screen or far from its message is
// placed there at once, one near it gets the message's velocity plus the small gap, one in
// between the gap closed within a second. Positions in metres unless named in points.
#pragma once

#include <array>

#include <box2d/box2d.h>

class RemoteCarFollower {
public:
    static constexpr float kMaxDelay = 1.5f;
    static constexpr float kNearDistance = 2.0f;   // points
    static constexpr float kFarDistance = 50.0f;   // points
    // Past these a message cannot be a car on a race map: it is ignored.
    static constexpr float kMaxPosition = 1.0e5f;  // points
    static constexpr float kMaxSpeed = 1000.0f;    // metres per second

    // Stores the age (seconds) and returns the one to use: 1.5 while the mean of the last
    // seven ages (never-stored ones count as 0) is larger than 1.5 in size, else the age.
    float recalculateTemporalDelayBasedOnHistory(float delay);

    struct Correction {
        bool snap = false;         // place the car at `position` (points)
        b2Vec2 position{0, 0};     // points
        b2Vec2 velocity{0, 0};     // the body's new linear velocity
    };
    // delay: the clamped age; P, V: the message's position and velocity; shown: where the
    // car is drawn (points); body: its body's position; ptm: points per metre.
    static Correction correct(float delay, const b2Vec2& P, const b2Vec2& V, const b2Vec2& shown, const b2Vec2& body,
                              bool onScreen, float ptm);
    // A message worth following: finite, on any plausible map, at a plausible speed.
    static bool plausible(float xPoints, float yPoints, float vx, float vy, float angularVelocity);

    const std::array<float, 7>& history() const { return history_; }

private:
    std::array<float, 7> history_{};
    int index_ = -1;
};
