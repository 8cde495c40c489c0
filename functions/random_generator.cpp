/*
 * Steps the shared seed in place; from seed 0 the first value is about 0.00059.
 */
#include "functions/random_generator.h"

#include <cstdint>

#include "functions/random.h"

namespace kolvo {

double NextRandomValue() {
  RandomSeed = RandomSeed * 214013u + 2531011u;
  return static_cast<double>(RandomSeed) * 2.3283064365386963e-10;
}

}  // namespace kolvo
