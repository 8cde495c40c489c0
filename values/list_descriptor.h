#pragma once
// A list variable is a run of consecutive stack entries; its descriptor says
// which element the next access uses and how that moves afterwards.
#include <cstdint>

#include "values/variable_stack.h"

namespace kolvo {

struct ListDescriptor {
  int32_t index = 0;  // element used by the next access, 0 <= index < size
  int32_t size = 1;   // element count, at least 1
  int32_t step = 0;   // added to index after every access
  int32_t reserved = 0;

  friend bool operator==(const ListDescriptor&, const ListDescriptor&) = default;
};
static_assert(sizeof(ListDescriptor) == 16);

struct ListDescriptorStackTraits {
  static constexpr int32_t kFirstCapacity = 256;
  static const ListDescriptor& Empty() {
    static constexpr ListDescriptor single{};
    return single;
  }
};
using ListDescriptorStack = VariableStack<ListDescriptor, ListDescriptorStackTraits>;

}  // namespace kolvo
