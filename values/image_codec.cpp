#include "values/image_codec.h"

#include <algorithm>
#include <cstring>

namespace kolvo {
namespace {

// Codes as the bit value written least significant bit first, with their bit counts.
constexpr uint32_t kLiteralCode = 0;         // 1 bit
constexpr uint32_t kRepeatOneCode = 1;       // 3 bits
constexpr uint32_t kAboveOneCode = 3;        // 3 bits
constexpr uint32_t kRepeatManyCode = 5;      // 6 bits, + 8k (k = 0 means 22)
constexpr uint32_t kAboveManyCode = 7;       // 6 bits, + 8k (k = 0 means 22)
constexpr uint32_t kTwoBackCode = 8 + 5;     // 6 bits
constexpr uint32_t kAboveRightCode = 8 + 7;  // 6 bits
constexpr int64_t kLongRun = 22;
constexpr int64_t kMaxShortRun = 7;

// Without a usable width the whole image is one row.
int64_t RowWidth(int64_t size, int64_t width) { return width > 1 && width <= size ? width : size; }

// ---------------------------------------------------------------------------
// Compress

// Collects the current flag word and the literals whose codes lie in it; they
// go out together, word first, when a code needs a 17th bit and at the end.
class FlagWriter {
 public:
  explicit FlagWriter(uint8_t* dst) : dst_(dst) {}

  void Code(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ == 16) Flush();
      word_ |= ((value >> i) & 1u) << used_;
      ++used_;
    }
  }
  void Literal(uint8_t byte) {
    Code(kLiteralCode, 1);
    literals_[literal_count_++] = byte;
  }
  // Runs of the previous byte or of the bytes above, in 22s, 7s and singles.
  void Runs(int64_t count, bool above) {
    const uint32_t one = above ? kAboveOneCode : kRepeatOneCode;
    const uint32_t many = above ? kAboveManyCode : kRepeatManyCode;
    while (count > 0) {
      if (count == 1) {
        Code(one, 3);
        count = 0;
      } else if (count >= kLongRun) {
        Code(many, 6);
        count -= kLongRun;
      } else {
        const int64_t k = std::min(count, kMaxShortRun);
        Code(many + 8 * static_cast<uint32_t>(k), 6);
        count -= k;
      }
    }
  }
  int64_t Finish() {
    if (used_ > 0) Flush();
    return written_;
  }

 private:
  void Flush() {
    dst_[written_++] = static_cast<uint8_t>(word_);
    dst_[written_++] = static_cast<uint8_t>(word_ >> 8);
    std::memcpy(dst_ + written_, literals_, static_cast<size_t>(literal_count_));
    written_ += literal_count_;
    word_ = 0;
    used_ = 0;
    literal_count_ = 0;
  }

  uint8_t* dst_;
  int64_t written_ = 0;
  uint32_t word_ = 0;
  int used_ = 0;
  uint8_t literals_[16];
  int literal_count_ = 0;
};

int64_t RunLength(const uint8_t* src, int64_t p, int64_t size, uint8_t value) {
  int64_t n = 0;
  while (p + n < size && src[p + n] == value) ++n;
  return n;
}

int64_t AboveLength(const uint8_t* src, int64_t p, int64_t size, int64_t w) {
  int64_t n = 0;
  while (p + n < size && src[p + n] == src[p + n - w]) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Expand

// Bits in the code that starts at the low end of `flags`, from its first
// three bits: a literal 1, a single code 3, a coded count 6.
inline int CodeBits(uint32_t flags) { return (flags & 1u) == 0 ? 1 : (flags & 4u) == 0 ? 3 : 6; }

// Copies count (1..22) bytes from distance back, byte by byte in effect.
// With 32 bytes of room it writes whole blocks: the bytes beyond count are
// rewritten by later codes before anything reads them.
inline void CopyBack(uint8_t* d, int64_t count, int64_t distance, int64_t room) {
  if (count == 1) {
    *d = d[-distance];
  } else if (room >= 32 && distance == 1) {
    const uint64_t v = d[-1] * 0x0101010101010101ull;
    std::memcpy(d, &v, 8);
    std::memcpy(d + 8, &v, 8);
    std::memcpy(d + 16, &v, 8);
  } else if (room >= 32 && distance >= count) {
    uint8_t block[32];
    std::memcpy(block, d - distance, 32);
    std::memcpy(d, block, 32);
  } else {
    for (int64_t i = 0; i < count; ++i) d[i] = d[i - distance];
  }
}

}  // namespace

int64_t Compress(uint8_t* dst, const uint8_t* src, int64_t size, int64_t width) {
  if (size < 1) return 0;
  const int64_t w = RowWidth(size, width);
  FlagWriter out(dst);
  out.Literal(src[0]);
  int64_t p = 1;

  // First row: nothing above yet. One step per group of codes, so runs may
  // carry the phase beyond the row.
  for (int64_t step = 0; step < w && p < size; ++step) {
    const int64_t run = RunLength(src, p, size, src[p - 1]);
    if (run > 0) {
      out.Runs(run, false);
      p += run;
    } else if (p >= 2 && src[p] == src[p - 2]) {
      out.Code(kTwoBackCode, 6);
      ++p;
    } else {
      out.Literal(src[p]);
      ++p;
    }
  }

  while (p < size) {
    const int64_t run = RunLength(src, p, size, src[p - 1]);
    const int64_t above = AboveLength(src, p, size, w);
    if (run == 0 && above == 0) {
      if (src[p] == src[p - 2]) {
        out.Code(kTwoBackCode, 6);
      } else if (src[p] == src[p - w + 1]) {
        out.Code(kAboveRightCode, 6);
      } else {
        out.Literal(src[p]);
      }
      ++p;
    } else if (run >= above) {
      out.Runs(run, false);
      p += run;
    } else {
      out.Runs(above, true);
      p += above;
    }
  }
  return out.Finish();
}

bool Expand(uint8_t* dst, int64_t size, const uint8_t* stream, int64_t stream_size, int64_t width) {
  if (size <= 0 || dst == nullptr) return size <= 0;
  if (stream == nullptr || stream_size < 0) stream_size = 0;
  const int64_t w = RowWidth(size, width);
  const uint8_t* in = stream;
  const uint8_t* const in_end = stream + stream_size;
  uint8_t* out = dst;
  uint8_t* const out_end = dst + size;
  uint32_t flags = 0;  // unread flag bits, the next one lowest
  int left = 0;
  bool sound = true;

  while (out < out_end) {
    // A code that does not fit in the bits left continues in the next word.
    // All literals of the current word have been read by then (a literal's
    // code is one bit), so that word is at the current position.
    if (CodeBits(flags) > left) {
      if (in_end - in < 2) break;
      flags |= (static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8) << left;
      in += 2;
      left += 16;
    }
    const uint32_t code = flags;
    const int bits = CodeBits(code);
    flags >>= bits;
    left -= bits;
    if (bits == 1) {
      if (in >= in_end) break;
      *out++ = *in++;
      continue;
    }
    const bool from_above = (code & 2u) != 0;
    int64_t count = 1;
    int64_t distance = from_above ? w : 1;
    if (bits == 6) {
      const uint32_t k = (code >> 3) & 7u;
      if (k == 0) {
        count = kLongRun;
      } else if (k == 1) {
        distance = from_above ? w - 1 : 2;  // above-right, or two back
      } else {
        count = k;
      }
    }
    // A reference must lie inside what is already written.
    if (distance < 1 || distance > out - dst) {
      sound = false;
      break;
    }
    const int64_t room = out_end - out;
    if (count > room) {
      count = room;
      sound = false;
    }
    CopyBack(out, count, distance, room);
    out += count;
  }
  if (out < out_end) {
    std::memset(out, 0, static_cast<size_t>(out_end - out));
    return false;
  }
  return sound;
}

}  // namespace kolvo
