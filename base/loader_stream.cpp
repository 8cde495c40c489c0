#include "base/loader_stream.h"

#include <algorithm>
#include <cstring>

namespace kolvo {
namespace {

constexpr int kExhausted = -1;

// Control bits come from 16-bit words read at the current input position
// whenever the previous word is used up; data bytes are read in between.
class LoaderReader {
 public:
  LoaderReader(const uint8_t* in, size_t n) : in_(in), n_(n) {}

  // 0 or 1; kExhausted when a new word is needed and no whole word is left.
  int Bit() {
    if (bits_left_ == 0) {
      if (n_ - pos_ < 2) return kExhausted;
      word_ = static_cast<uint32_t>(in_[pos_]) | static_cast<uint32_t>(in_[pos_ + 1]) << 8;
      pos_ += 2;
      bits_left_ = 16;
    }
    const int bit = static_cast<int>(word_ & 1u);
    word_ >>= 1;
    --bits_left_;
    return bit;
  }

  // Inside the length code an exhausted input reads as a 0 bit.
  int BitOrZero() { return std::max(Bit(), 0); }

  int Byte() { return pos_ < n_ ? in_[pos_++] : kExhausted; }

 private:
  const uint8_t* in_;
  size_t n_;
  size_t pos_ = 0;
  uint32_t word_ = 0;
  int bits_left_ = 0;
};

// The length code: 2 or 3, then +2 for every further 1 bit; a 1 bit that
// arrives at 22 or more is the last one. Gives 2..25.
unsigned ReadLengthCode(LoaderReader& r) {
  unsigned length = static_cast<unsigned>(r.BitOrZero()) + 2;
  while (r.BitOrZero() == 1) {
    const bool last = length >= 22;
    length += 2;
    if (last) break;
  }
  return length;
}

// The high byte of the distance, 0..31, in classes of 1, 4, 5, 6 and 7 bits;
// kExhausted when the input runs out.
int ReadDistanceHigh(LoaderReader& r) {
  int bit = r.Bit();
  if (bit == kExhausted) return kExhausted;
  if (bit == 1) return 0;
  int high = 0;
  for (int i = 0; i < 3; ++i) {
    if ((bit = r.Bit()) < 0) return kExhausted;
    high = high * 2 + bit;
  }
  if (high <= 1) return high + 1;
  if ((bit = r.Bit()) < 0) return kExhausted;
  high = high * 2 + bit - 1;
  if (high <= 6) return high;
  if ((bit = r.Bit()) < 0) return kExhausted;
  high = high * 2 + bit - 7;
  if (high <= 13) return high;
  if ((bit = r.Bit()) < 0) return kExhausted;
  return high * 2 + bit - 14;
}

}  // namespace

bool DecompressLoaderStream(const uint8_t* in, size_t n, uint8_t* out, size_t out_size) {
  if (in == nullptr) n = 0;
  if (out == nullptr) out_size = 0;
  LoaderReader r(in, n);
  size_t produced = 0;
  for (;;) {
    const int kind = r.Bit();
    if (kind == kExhausted) break;
    if (kind == 0) {
      const int literal = produced < out_size ? r.Byte() : kExhausted;
      if (literal == kExhausted) break;
      out[produced++] = static_cast<uint8_t>(literal);
      continue;
    }
    const unsigned length = ReadLengthCode(r);
    size_t count;
    if (length < 7) {
      count = length;
    } else if (length == 7) {
      const int x = r.Byte();
      if (x == kExhausted || x == kLoaderEndMark) break;
      count = static_cast<size_t>(x) + 25;
    } else {
      count = length - 1;
    }
    const int high = count == 2 ? 0 : ReadDistanceHigh(r);
    if (high == kExhausted) break;
    const int low = r.Byte();
    if (low == kExhausted) break;
    const size_t distance = static_cast<size_t>(high) * 256 + static_cast<size_t>(low);
    // A distance of 0 would copy bytes not yet written.
    if (distance == 0 || distance > produced) break;
    count = std::min(count, out_size - produced);
    uint8_t* dst = out + produced;
    const uint8_t* src = dst - distance;
    if (distance >= count) {
      std::memcpy(dst, src, count);
    } else {
      for (size_t i = 0; i < count; ++i) dst[i] = src[i];  // overlapping: repeats the pattern
    }
    produced += count;
  }
  return produced == out_size;
}

}  // namespace kolvo
