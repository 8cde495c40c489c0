#pragma once
// The one array of threaded code. The compiler fills it by appending and may
// cut it back to discard the items of a construct that failed to compile;
// after compilation it never changes, so pointers into it stay valid for the
// whole run. Capacity grows 256 items at a time through the memory manager.
#include <cstdint>

#include "base/code.h"

namespace kolvo {

constexpr int32_t kCodeArrayGrowth = 256;

class CodeArray {
 public:
  // No destructor: the code lives until the process ends.
  CodeArray() = default;
  CodeArray(const CodeArray&) = delete;
  CodeArray& operator=(const CodeArray&) = delete;

  // Appends {routine, p1, p2, p3 = 0}; returns its position.
  int32_t Emit(Routine routine, int32_t p1 = 0, int32_t p2 = -1);

  // Drops the items from `length` on; a length at or above the current one
  // changes nothing, a negative one empties the array.
  void CutBack(int32_t length);

  // Empties the array and gives its buffer back.
  void Clear();

  int32_t length() const { return length_; }
  int32_t capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  CodeItem* data() { return items_; }
  const CodeItem* data() const { return items_; }
  // Callers keep the position below length().
  CodeItem& operator[](int32_t position) { return items_[position]; }
  const CodeItem& operator[](int32_t position) const { return items_[position]; }

 private:
  CodeItem* items_ = nullptr;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
};

// The program's code.
extern CodeArray ProgramCode;

// ProgramCode.Emit: the compiler's way of appending.
inline int32_t EmitItem(Routine routine, int32_t p1 = 0, int32_t p2 = -1) {
  return ProgramCode.Emit(routine, p1, p2);
}

}  // namespace kolvo
