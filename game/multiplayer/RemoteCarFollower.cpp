/*
 * Turns a motion message into either a jump or a steering velocity for the remote car. The age
 * from recalculateTemporalDelayBasedOnHistory() is meant as the delay of correct(), which itself
 * keeps no state.
 */
#include "game/multiplayer/RemoteCarFollower.h"

#include <cmath>

float RemoteCarFollower::recalculateTemporalDelayBasedOnHistory(float delay) {
    index_ = index_ < 0 ? 0 : (index_ + 1) % static_cast<int>(history_.size());
    history_[static_cast<size_t>(index_)] = delay;
    float sum = 0.0f;
    for (float d : history_) sum += d;
    const float mean = sum / static_cast<float>(history_.size());
    // The new age is already part of the mean. After six zeros, 14 gives mean 2 and returns 1.5,
    // while 7 gives mean 1 and comes back unchanged.
    return std::fabs(mean) > kMaxDelay ? kMaxDelay : delay;
}

RemoteCarFollower::Correction RemoteCarFollower::correct(float delay, const b2Vec2& P, const b2Vec2& V,
                                                         const b2Vec2& shown, const b2Vec2& body, bool onScreen,
                                                         float ptm) {
    Correction c;
    const b2Vec2 snapAt(P.x * ptm, P.y * ptm);
    if (!onScreen) {
        c.snap = true;
        c.position = snapAt;
        c.velocity = V;
        return c;
    }
    const b2Vec2 expected = P + delay * V;
    const b2Vec2 gap = shown - ptm * expected;
    const float e = gap.Length();
    if (e > kFarDistance) {
        c.snap = true;
        c.position = snapAt;
        c.velocity = V;
    } else if (e < kNearDistance) {
        // Aims the body at where the message predicts the car one second from now: with P = body,
        // V = 4 and delay = 0.5 the velocity is 6.
        c.velocity = (P - body) + (1.0f + delay) * V;
    } else {
        // Same aim as the near case, but measured from the drawn position; ptm must not be 0.
        const b2Vec2 shownMetres((1.0f / ptm) * shown);
        c.velocity = (P - shownMetres) + V + delay * V;
    }
    return c;
}

bool RemoteCarFollower::plausible(float xPoints, float yPoints, float vx, float vy, float angularVelocity) {
    for (float v : {xPoints, yPoints, vx, vy, angularVelocity})
        if (!std::isfinite(v)) return false;
    return std::fabs(xPoints) <= kMaxPosition && std::fabs(yPoints) <= kMaxPosition && std::fabs(vx) <= kMaxSpeed &&
           std::fabs(vy) <= kMaxSpeed && std::fabs(angularVelocity) <= kMaxSpeed;
}
