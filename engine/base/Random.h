// Random numbers. Three independent streams, all reseeded by seedRandom (--seed):
//  - the engine's uniform source (random, randomFloat, random01), a Mersenne twister;
//  - arc4random, a 32-bit source of its own;
//  - lrand48/drand48/srand48, the POSIX 48-bit linear congruential generator
//    (X' = 0x5DEECE66D * X + 0xB mod 2^48), bit-exact with the C library's.
// Unseeded, they start from the clock and std::random_device. Thread-safe.
#pragma once

#include <cstdint>

namespace eng {

// Uniform integer in [min, max], both inclusive; the bounds may come in either order.
int random(int min, int max);
// Uniform float in [min, max).
float randomFloat(float min, float max);
// Uniform float in [0, 1).
float random01();

uint32_t arc4random();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound is 0.
uint32_t arc4random_uniform(uint32_t upperBound);

// Non-negative 31-bit integer.
long lrand48();
// Uniform double in [0, 1).
double drand48();
// High 32 bits of the state from seedValue's low 32 bits, low 16 bits 0x330E.
void srand48(long seedValue);

void seedRandom(uint64_t seed);

}  // namespace eng
