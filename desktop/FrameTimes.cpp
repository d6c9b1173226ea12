/*
 * Sorts frame durations into fixed-width buckets, then finds a percentile by adding up the counts
 * from the fastest bucket.
 */
#include "desktop/FrameTimes.h"

#include <algorithm>
#include <cmath>

void FrameTimes::add(double seconds) {
    if (!(seconds >= 0.0)) seconds = 0.0;
    const double slot = std::floor(seconds / kBucketSeconds);
    // Compared as a double, because casting a huge or infinite slot to int would be undefined.
    const int bucket = slot >= kBuckets - 1 ? kBuckets - 1 : static_cast<int>(slot);
    ++buckets_[static_cast<size_t>(bucket)];
    if (count_ == 0 || seconds > worst_) {
        worst_ = seconds;
        worstIndex_ = static_cast<long long>(count_);
    }
    ++count_;
    total_ += seconds;
}

double FrameTimes::percentileSeconds(double q) const {
    if (count_ == 0) return 0.0;
    q = std::min(1.0, std::max(0.0, q));
    // Ranks start at 1: q 0.5 of 5 frames gives 3, and q 0 gives 1.
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(q * static_cast<double>(count_))));
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += buckets_[static_cast<size_t>(b)];
        if (seen >= rank) return b == kBuckets - 1 ? worst_ : std::min(worst_, (b + 1) * kBucketSeconds);
    }
    return worst_;
}
