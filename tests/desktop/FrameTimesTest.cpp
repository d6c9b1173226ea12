// FrameTimes: exact mean and worst, percentiles to the 10 µs bucket, fixed memory for any
// length of session (a frame beyond the last bucket still counts as itself for the worst).
#include <gtest/gtest.h>

#include <limits>

#include "desktop/FrameTimes.h"

TEST(FrameTimes, MeanWorstAndPercentiles) {
    FrameTimes times;
    EXPECT_EQ(times.count(), 0u);
    EXPECT_EQ(times.percentileSeconds(0.99), 0.0);
    EXPECT_EQ(times.worstIndex(), -1);
    // 98 frames of 1 ms, one of 5 ms, one of 2 s (far past the last bucket).
    for (int i = 0; i < 98; ++i) times.add(0.001);
    times.add(0.005);
    times.add(2.0);
    EXPECT_EQ(times.count(), 100u);
    EXPECT_NEAR(times.meanSeconds(), (98 * 0.001 + 0.005 + 2.0) / 100, 1e-12);
    EXPECT_EQ(times.worstSeconds(), 2.0);
    EXPECT_EQ(times.worstIndex(), 99);
    const struct {
        double q, low, high;
    } cases[] = {{0.5, 0.001, 0.00101}, {0.975, 0.001, 0.00101}, {0.985, 0.005, 0.00501}, {1.0, 2.0, 2.0}, {0.0, 0.001, 0.00101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_GE(times.percentileSeconds(c.q), c.low - 1e-9);
        EXPECT_LE(times.percentileSeconds(c.q), c.high + 1e-9);
    }
}

TEST(FrameTimes, ANegativeOrNanFrameCountsAsZero) {
    FrameTimes times;
    times.add(-1.0);
    times.add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(times.count(), 2u);
    EXPECT_EQ(times.meanSeconds(), 0.0);
    EXPECT_EQ(times.percentileSeconds(1.0), 0.0);
}
