// RateLimiter: a token bucket. Each message takes one token; tokens come back at `perSecond`
// up to `burst`. Times are in milliseconds of any steady clock.
#pragma once

#include <cstdint>

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

    // True when a token was there (and is now taken).
    bool take(uint32_t nowMs);

private:
    double perSecond_;
    double burst_;
    double tokens_;
    uint32_t lastMs_ = 0;
    bool started_ = false;
};
