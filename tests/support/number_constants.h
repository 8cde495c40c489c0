#pragma once
// Number constants of hand-built threaded code: the double's two 32-bit halves
// stand in the item's p1 and p2.
#include <cstdint>
#include <cstring>

#include "base/code.h"
#include "base/code_array.h"

namespace kolvo::test {

inline double NumberConstantRoutine() {
  const CodeItem& own = OwnItem();
  const uint32_t halves[2] = {static_cast<uint32_t>(own.p1), static_cast<uint32_t>(own.p2)};
  double value;
  std::memcpy(&value, halves, sizeof value);
  return value;
}

// Appends a constant item for `value` to the program code; its index.
inline int32_t EmitNumber(double value) {
  uint32_t halves[2];
  std::memcpy(halves, &value, sizeof value);
  return EmitItem(&NumberConstantRoutine, static_cast<int32_t>(halves[0]),
                  static_cast<int32_t>(halves[1]));
}

}  // namespace kolvo::test
