#pragma once
// Pieces of hand-built threaded code for the program tests.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/code.h"
#include "base/code_array.h"
#include "base/executor.h"

namespace kolvo::test {

// Number constants: the double's two 32-bit halves stand in the item's p1 and p2.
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

// Lays out its part of the code when called.
using Emitter = std::function<void()>;

// A command list as the block builder lays it out: a head (p1 = members - 1),
// then the members, each member's first item holding its distance to the end of
// the list. The head's index.
inline int32_t EmitCommandList(const std::vector<Emitter>& members) {
  const int32_t head = EmitItem(members.size() == 1 ? &SingleRoutine : &SequenceRoutine);
  if (members.empty()) ProgramCode[head].routine = &NoOperation;
  ProgramCode[head].p1 = static_cast<int32_t>(members.size()) - 1;
  std::vector<int32_t> starts;
  for (const Emitter& m : members) {
    starts.push_back(ProgramCode.length());
    m();
  }
  for (int32_t s : starts) ProgramCode[s].p3 = ProgramCode.length() - s;
  return head;
}

}  // namespace kolvo::test
