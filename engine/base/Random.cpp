/*
 * Keeps one process-wide Streams object, made on first use, that holds the state of three
 * generators behind a single mutex. The functions that touch this state lock the mutex for one
 * draw or one seeding; randomFloat and arc4random_uniform take no lock themselves, because they
 * draw through random01 and arc4random and the mutex is not recursive.
 */
#include "engine/base/Random.h"

#include <chrono>
#include <mutex>
#include <random>
#include <utility>

namespace eng {

namespace {

// Advances x and returns a mixed copy of it, so successive calls on the same x give the successive
// seed words reseed needs.
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t kLcgA = 0x5DEECE66Dull;
constexpr uint64_t kLcgC = 0xBull;
constexpr uint64_t kLcgMask = (1ull << 48) - 1;

struct Streams {
    std::mutex mutex;
    std::mt19937 engine;
    std::mt19937 arc4;
    uint64_t lcg = 0;

    Streams() {
        std::random_device device;
        uint64_t seed = (uint64_t(device()) << 32) ^ device() ^
                        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        reseed(seed);
    }

    void reseed(uint64_t seed) {
        uint64_t s = seed;
        // A braced list is evaluated left to right, so the four words have a fixed order and a
        // seed always gives the same state.
        std::seed_seq seq{uint32_t(splitmix64(s)), uint32_t(splitmix64(s)), uint32_t(splitmix64(s)),
                          uint32_t(splitmix64(s))};
        engine.seed(seq);
        std::seed_seq seq2{uint32_t(splitmix64(s)), uint32_t(splitmix64(s)), uint32_t(splitmix64(s)),
                           uint32_t(splitmix64(s))};
        arc4.seed(seq2);
        seedLcg(static_cast<long>(seed));
    }

    // Seed 1 gives 0x1330E. The cast to 32 bits also keeps a negative seed from filling the bits
    // above the state.
    void seedLcg(long seedValue) { lcg = ((uint64_t(uint32_t(seedValue)) << 16) | 0x330Eu) & kLcgMask; }

    uint64_t stepLcg() {
        // The product may wrap at 64 bits, which does not disturb the low 48 bits kept here.
        lcg = (kLcgA * lcg + kLcgC) & kLcgMask;
        return lcg;
    }
};

Streams& streams() {
    static Streams s;
    return s;
}

}  // namespace

int random(int min, int max) {
    if (min > max) std::swap(min, max);
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::uniform_int_distribution<int>(min, max)(s.engine);
}

float random01() {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    // 24 random bits: every value is a float in [0, 1) exactly.
    return static_cast<float>(s.engine() >> 8) * (1.0f / 16777216.0f);
}

float randomFloat(float min, float max) {
    float r = random01();
    float v = min + (max - min) * r;
    // Rounding can land on max; keep the interval half-open.
    return (v >= max && max > min) ? min : v;
}

uint32_t arc4random() {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.arc4();
}

uint32_t arc4random_uniform(uint32_t upperBound) {
    if (upperBound < 2) return 0;
    // Reject the low values that would make the modulo uneven.
    uint32_t floor = static_cast<uint32_t>(-upperBound) % upperBound;
    // With upperBound 10, floor is 4294967286 % 10 = 6: draws 0 to 5 are repeated, leaving
    // 4294967290 values, a multiple of 10.
    for (;;) {
        uint32_t r = arc4random();
        if (r >= floor) return r % upperBound;
    }
}

long lrand48() {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<long>(s.stepLcg() >> 17);
}

double drand48() {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<double>(s.stepLcg()) / static_cast<double>(1ull << 48);
}

void srand48(long seedValue) {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seedLcg(seedValue);
}

void seedRandom(uint64_t seed) {
    Streams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reseed(seed);
}

}  // namespace eng
