#include "base/code_array.h"

#include "base/exit_routine.h"
#include "base/memory_manager.h"

namespace kolvo {

CodeArray ProgramCode;

int32_t CodeArray::Emit(Routine routine, int32_t p1, int32_t p2) {
  if (length_ == capacity_) {
    if (capacity_ > INT32_MAX - kCodeArrayGrowth) OutOfMemory();
    int32_t capacity = capacity_ + kCodeArrayGrowth;
    items_ = static_cast<CodeItem*>(
        memory::Resize(items_, int64_t{capacity} * static_cast<int64_t>(sizeof(CodeItem))));
    capacity_ = capacity;
  }
  int32_t position = length_;
  items_[position] = CodeItem{routine, p1, p2, 0};
  length_ = position + 1;
  return position;
}

void CodeArray::CutBack(int32_t length) {
  if (length < 0) length = 0;
  if (length < length_) length_ = length;
}

void CodeArray::Clear() {
  memory::Free(items_);
  items_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

}  // namespace kolvo
