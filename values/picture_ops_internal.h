#pragma once
// Helpers shared by the picture operation files; not part of the interface.
#include <cmath>
#include <cstdint>

#include "base/memory_manager.h"
#include "values/picture_value.h"

namespace kolvo::picture_internal {

// A work buffer from the memory manager, freed when it goes out of scope.
template <class T>
class Scratch {
 public:
  explicit Scratch(int64_t count)
      : data_(static_cast<T*>(memory::Allocate(count * int64_t{sizeof(T)}))) {}
  ~Scratch() { memory::Free(data_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Drops the contents for a buffer of `count` elements.
  void Reset(int64_t count) {
    memory::Free(data_);
    data_ = static_cast<T*>(memory::Allocate(count * int64_t{sizeof(T)}));
  }

  T* get() const { return data_; }
  T& operator[](int64_t i) const { return data_[i]; }

 private:
  T* data_;
};

// Round to nearest, ties to even (the default rounding mode is never changed).
inline double RoundEven(double v) { return std::nearbyint(v); }

inline int32_t ClampSide(int64_t side, int32_t max_side) {
  if (side < 1) return 1;
  if (side > max_side) return max_side;
  return static_cast<int32_t>(side);
}

// Turns colour-form rows back into palette indices one row at a time, bottom
// row first; with dither the error diffusion carries its errors from row to
// row. FromColorForm is this over a whole picture.
class ColorFormConverter {
 public:
  ColorFormConverter(int32_t width, bool dither);
  void ConvertRow(const ColorPixel* in, uint8_t* out);

 private:
  int32_t width_;
  bool dither_;
  // Blue, green, red errors per column, one column of margin on each side
  // that stays 0; column x lives at x + 1.
  Scratch<int32_t> errors_;
};

// The filtered resampling of a colour-form image of sw x sh to w x h: one
// cubic pass per axis whose size changes, the vertical one first when the
// height shrinks (then the horizontal one always runs).
void ScaleColorForm(const ColorPixel* src, int32_t sw, int32_t sh, ColorPixel* dst, int32_t w,
                    int32_t h);

}  // namespace kolvo::picture_internal
