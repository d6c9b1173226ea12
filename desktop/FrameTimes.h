// FrameTimes: the wall-clock cost of every frame of a session in a fixed amount of memory
// (10 µs buckets up to 100 ms, beyond that the last one), so a soak of hours stays flat.
// Mean and worst are exact; percentiles are to the bucket.
#pragma once

#include <array>
#include <cstdint>

class FrameTimes {
public:
    static constexpr double kBucketSeconds = 10e-6;
    static constexpr int kBuckets = 10000;

    void add(double seconds);
    uint64_t count() const { return count_; }
    double meanSeconds() const { return count_ ? total_ / static_cast<double>(count_) : 0.0; }
    double worstSeconds() const { return worst_; }
    long long worstIndex() const { return worstIndex_; }  // -1 before the first frame
    // The upper edge of the bucket that holds the q-th fraction of frames (0..1).
    double percentileSeconds(double q) const;

private:
    std::array<uint32_t, kBuckets> buckets_{};
    uint64_t count_ = 0;
    double total_ = 0.0;
    double worst_ = 0.0;
    long long worstIndex_ = -1;
};
