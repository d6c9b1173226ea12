#include "relay/RateLimiter.h"

#include <algorithm>

bool RateLimiter::take(uint32_t nowMs) {
    if (started_) {
        // Unsigned difference: correct across the 32-bit clock's wrap.
        const uint32_t elapsed = nowMs - lastMs_;
        tokens_ = std::min(burst_, tokens_ + elapsed * perSecond_ / 1000.0);
    }
    started_ = true;
    lastMs_ = nowMs;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}
