#pragma once
// The growable per-type arrays that hold the program's variables: the globals
// at the bottom, the frames of the running calls above them. One template
// serves every element type; the element's traits decide the first capacity,
// the empty value and what a fresh element and a copy are.
//
// Indices are signed 32-bit and compared as unsigned, so a negative index is
// out of range. Out-of-range reads give the type's static empty value,
// out-of-range writes are ignored. Every push returns the index of its first
// element (the old length).
//
// The buffer grows through the memory manager, which moves it with its bytes:
// element types must not point into themselves (handles are plain pointers).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/exit_routine.h"
#include "base/memory_manager.h"

namespace kolvo {

// Traits of an element type:
//   static constexpr int32_t kFirstCapacity;         elements of the first buffer
//   static const Element& Empty();                    the static empty value
// and, where the type needs them:
//   static void ConstructFresh(Element*, Args...);    push new (default: Element(args...))
//   static void ConstructCopy(Element*, const Element&);  push copy (default: copy)
//   static constexpr int32_t kLengthSlack, kLengthGranularity;  SetLength's rule
//   static constexpr Element kConstructFill;          construction with n elements
template <class Traits>
concept StackHasLengthRule = requires {
  { Traits::kLengthSlack } -> std::convertible_to<int32_t>;
  { Traits::kLengthGranularity } -> std::convertible_to<int32_t>;
};

template <class Element, class Traits>
class VariableStack {
  static constexpr bool kTrivial = std::is_trivially_copyable_v<Element>;

 public:
  VariableStack() = default;

  // Length n, every element the type's construction fill.
  explicit VariableStack(int32_t n)
    requires kTrivial && StackHasLengthRule<Traits> && requires { Traits::kConstructFill; }
  {
    SetLength(n);
    Fill(Traits::kConstructFill);
  }

  ~VariableStack() { Destroy(); }
  VariableStack(const VariableStack&) = delete;
  VariableStack& operator=(const VariableStack&) = delete;

  int32_t length() const { return length_; }
  int32_t capacity() const { return capacity_; }
  Element* data() { return buffer_; }
  const Element* data() const { return buffer_; }

  // Deletes every element and gives the buffer back; the stack stays usable.
  void Destroy() {
    Delete(length_);
    memory::Free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
  }

  // Doubles the capacity, or takes the first capacity when there is none.
  // Out of line: the pushes stay small where the buffer has room.
  [[gnu::noinline]] void Grow() {
    Reallocate(capacity_ == 0 ? int64_t{Traits::kFirstCapacity} : int64_t{capacity_} * 2);
  }

  const Element& Get(int32_t i) const { return InRange(i) ? buffer_[i] : Traits::Empty(); }

  // For writes in place (a handle's MakeUnique and its modifiers); null out of range.
  Element* At(int32_t i) { return InRange(i) ? buffer_ + i : nullptr; }

  void Set(int32_t i, const Element& value) {
    if (InRange(i)) buffer_[i] = value;
  }

  // The element `distance` places below the top (1 = the top one), the empty
  // value when the stack is not that deep: how a frame's locals are read. One
  // unsigned comparison covers a distance of 0, a negative one and one
  // beyond the bottom.
  const Element& GetFromTop(int32_t distance) const {
    return InDepth(distance) ? buffer_[length_ - distance] : Traits::Empty();
  }
  // The index of that element, or -1.
  int32_t IndexFromTop(int32_t distance) const {
    return InDepth(distance) ? length_ - distance : -1;
  }

  // A fresh element, made from `args` where the type takes any (a map's size).
  template <class... Args>
  int32_t PushNew(Args&&... args) {
    int32_t index = length_;
    GrowIfFull();
    if constexpr (requires { Traits::ConstructFresh(buffer_, std::forward<Args>(args)...); }) {
      Traits::ConstructFresh(buffer_ + index, std::forward<Args>(args)...);
    } else {
      ::new (static_cast<void*>(buffer_ + index)) Element(std::forward<Args>(args)...);
    }
    length_ = index + 1;
    return index;
  }

  // Stores a copy of `value`, which may be an element of this very stack.
  int32_t PushValue(const Element& value) {
    if (length_ == capacity_) [[unlikely]] {
      return PushValueGrowing(value);
    }
    int32_t index = length_;
    ::new (static_cast<void*>(buffer_ + index)) Element(value);
    length_ = index + 1;
    return index;
  }

  // Constructs the element from anything it is made from (a handle from its body).
  template <class Arg>
    requires(!std::is_same_v<std::remove_cvref_t<Arg>, Element>)
  int32_t PushValue(Arg&& arg) {
    int32_t index = length_;
    GrowIfFull();
    ::new (static_cast<void*>(buffer_ + index)) Element(std::forward<Arg>(arg));
    length_ = index + 1;
    return index;
  }

  // A copy of element i, or the empty value when i is not below the old length.
  int32_t PushCopy(int32_t i) {
    if (length_ == capacity_) [[unlikely]] {
      return PushCopyGrowing(i);
    }
    int32_t index = length_;
    const Element& source = InRange(i) ? buffer_[i] : Traits::Empty();
    if constexpr (requires { Traits::ConstructCopy(buffer_, source); }) {
      Traits::ConstructCopy(buffer_ + index, source);
    } else {
      ::new (static_cast<void*>(buffer_ + index)) Element(source);
    }
    length_ = index + 1;
    return index;
  }

  // n copies of element i, one when n is 0 or less.
  int32_t PushCopies(int32_t i, int32_t n) {
    int32_t first = length_;
    int32_t count = n > 0 ? n : 1;
    for (int32_t k = 0; k < count; ++k) PushCopy(i);
    return first;
  }

  // Removes min(n, length) elements, releasing them from the top down; a
  // negative n removes nothing.
  void Delete(int32_t n) {
    if (n <= 0) return;
    int32_t old_length = length_;
    length_ -= std::min(n, length_);
    if constexpr (!std::is_trivially_destructible_v<Element>) {
      for (int32_t k = old_length - 1; k >= length_; --k) std::destroy_at(buffer_ + k);
    }
  }

  // New elements are not initialised. A negative n counts as 0.
  void SetLength(int32_t n)
    requires kTrivial && StackHasLengthRule<Traits>
  {
    if (n < 0) n = 0;
    if (n > capacity_) {
      Reallocate((int64_t{n} + Traits::kLengthSlack) &
                 ~(int64_t{Traits::kLengthGranularity} - 1));
    }
    length_ = n;
  }

  void Fill(Element value)
    requires kTrivial
  {
    std::fill(buffer_, buffer_ + length_, value);
  }

  // i is clamped to 0 .. length; the elements from i up move one place up.
  void InsertAt(int32_t i, Element value)
    requires kTrivial && StackHasLengthRule<Traits>
  {
    int32_t old_length = length_;
    if (old_length == INT32_MAX) OutOfMemory();
    i = std::clamp(i, 0, old_length);
    SetLength(old_length + 1);
    std::memmove(buffer_ + i + 1, buffer_ + i, size_t(old_length - i) * sizeof(Element));
    buffer_[i] = value;
  }

  // Out of range does nothing; the elements above i move one place down.
  void DeleteAt(int32_t i)
    requires kTrivial
  {
    if (!InRange(i)) return;
    std::memmove(buffer_ + i, buffer_ + i + 1, size_t(length_ - i - 1) * sizeof(Element));
    --length_;
  }

 private:
  bool InRange(int32_t i) const { return static_cast<uint32_t>(i) < static_cast<uint32_t>(length_); }
  // 1 <= distance <= length.
  bool InDepth(int32_t distance) const {
    return static_cast<uint32_t>(distance) - 1u < static_cast<uint32_t>(length_);
  }

  void GrowIfFull() {
    if (length_ == capacity_) [[unlikely]] {
      Grow();
    }
  }

  [[gnu::noinline]] int32_t PushCopyGrowing(int32_t i) {
    Grow();
    return PushCopy(i);
  }

  // PushValue into a full buffer: `value` may live in the buffer that moves.
  [[gnu::noinline]] int32_t PushValueGrowing(const Element& value) {
    int32_t index = length_;
    const Element* source = &value;
    int32_t own = IndexOf(source);
    Grow();
    if (own >= 0) source = buffer_ + own;
    ::new (static_cast<void*>(buffer_ + index)) Element(*source);
    length_ = index + 1;
    return index;
  }

  // The index of an element of this stack at `p`, or -1 for any other address.
  int32_t IndexOf(const Element* p) const {
    std::less<const Element*> before;
    if (buffer_ == nullptr || before(p, buffer_) || !before(p, buffer_ + length_)) return -1;
    return static_cast<int32_t>(p - buffer_);
  }

  void Reallocate(int64_t capacity) {
    if (capacity > INT32_MAX) OutOfMemory();
    buffer_ = static_cast<Element*>(
        memory::Resize(buffer_, capacity * static_cast<int64_t>(sizeof(Element))));
    capacity_ = static_cast<int32_t>(capacity);
  }

  Element* buffer_ = nullptr;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
};

// Stacks of SharedHandle-based values: the empty value is a static handle on
// the type's empty body; a fresh element is the empty value; copies add a
// reference and deleting releases one. Value types with other fresh values
// (a new icon body, a map of a size) derive from this and add ConstructFresh.
template <class Handle>
struct HandleStackTraits {
  static constexpr int32_t kFirstCapacity = 1024;
  static const Handle& Empty() {
    static const Handle empty;
    return empty;
  }
};

struct NumberStackTraits {
  static constexpr int32_t kFirstCapacity = 512;
  static constexpr int32_t kLengthSlack = 2048;
  static constexpr int32_t kLengthGranularity = 1024;
  static const double& Empty() {
    static constexpr double zero = 0.0;
    return zero;
  }
};
using NumberStack = VariableStack<double, NumberStackTraits>;

// Logical values, one byte each: 0 false, 1 true.
struct BoolStackTraits {
  static constexpr int32_t kFirstCapacity = 4096;
  static const uint8_t& Empty() {
    static constexpr uint8_t no = 0;
    return no;
  }
};
using BoolStack = VariableStack<uint8_t, BoolStackTraits>;

// Work tables of the compiler and the renderer. An out-of-range read gives
// the construction fill, so it looks like an untouched entry.
struct IntListTraits {
  static constexpr int32_t kFirstCapacity = 1024;
  static constexpr int32_t kLengthSlack = 2048;
  static constexpr int32_t kLengthGranularity = 1024;
  static constexpr int32_t kConstructFill = -1;
  static const int32_t& Empty() {
    static constexpr int32_t none = -1;
    return none;
  }
};
using IntList = VariableStack<int32_t, IntListTraits>;

struct ByteListTraits {
  static constexpr int32_t kFirstCapacity = 4096;
  static constexpr int32_t kLengthSlack = 8192;
  static constexpr int32_t kLengthGranularity = 4096;
  static constexpr uint8_t kConstructFill = 0;
  static const uint8_t& Empty() {
    static constexpr uint8_t zero = 0;
    return zero;
  }
};
using ByteList = VariableStack<uint8_t, ByteListTraits>;

}  // namespace kolvo
