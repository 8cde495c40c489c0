#pragma once
// The random function's generator, stepping RandomSeed (functions/random.h).

namespace kolvo {

// Steps the seed once (seed * 214013 + 2531011, modulo 2^32) and returns the
// new seed times 2^-32: 0 <= value < 1.
double NextRandomValue();

}  // namespace kolvo
