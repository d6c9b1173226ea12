/*
 * Compares the engine's 48-bit generator with the C library, then checks repeatability and ranges
 * of the other random functions. They draw from shared global state, so each test seeds before
 * drawing.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

TEST(RandomTest, Lrand48MatchesTheCLibrary) {
    // The last seed is wider than 32 bits, and srand48 uses only the low 32.
    for (long seed : {0L, 1L, 42L, -5L, 0x7FFFFFFFL, 0x123456789L}) {
        SCOPED_TRACE(seed);
        eng::srand48(seed);
        ::srand48(seed);
        // Both kinds of draw advance the same sequence, so alternating them also checks that they
        // stay in step.
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(eng::lrand48(), ::lrand48());
            ASSERT_EQ(eng::drand48(), ::drand48());
        }
    }
}

TEST(RandomTest, SeedMakesEveryStreamRepeatable) {
    // A double holds each of these 32-bit or smaller values exactly, so one vector can compare
    // them all.
    auto draw = [] {
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(eng::random(1, 255));
            v.push_back(eng::randomFloat(-2.0f, 3.0f));
            v.push_back(eng::random01());
            v.push_back(eng::arc4random());
            v.push_back(eng::arc4random_uniform(7));
            v.push_back(static_cast<double>(eng::lrand48()));
            v.push_back(eng::drand48());
        }
        return v;
    };
    eng::seedRandom(2024);
    std::vector<double> first = draw();
    eng::seedRandom(2024);
    EXPECT_EQ(draw(), first);
    eng::seedRandom(2025);
    EXPECT_NE(draw(), first);
}

TEST(RandomTest, RangesAreInclusiveAndBounded) {
    eng::seedRandom(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = eng::random(1, 4);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 4);
        seen.insert(r);
        int s = eng::random(5, 0);  // bounds in the other order
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 5);
        float f = eng::randomFloat(0.5f, 0.75f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LT(f, 0.75f);
        float u = eng::random01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        double d = eng::drand48();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        ASSERT_GE(eng::lrand48(), 0);
        ASSERT_LT(eng::arc4random_uniform(3), 3u);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(eng::random(3, 3), 3);
    // A bound of zero leaves no valid result; 0 is returned.
    EXPECT_EQ(eng::arc4random_uniform(0), 0u);
    // The range spans 2^32 values, a width that overflows 32-bit arithmetic.
    EXPECT_GE(eng::random(INT32_MIN, INT32_MAX), INT32_MIN);
}
