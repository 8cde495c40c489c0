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

// What a code does, from the six flag bits at the low end of the reservoir
// (bits beyond the code are ignored).
enum CodeKind : uint8_t {
  kLiteral,     // the next stream byte
  kRepeat,      // the previous byte, count times
  kTwoBack,     // the byte two positions back
  kAboveRight,  // the byte w - 1 positions back
  kAbove,       // count bytes, each the byte w positions back
};

struct CodeEntry {
  uint64_t above_mask;  // all ones for a copy of count bytes from the row above, else 0
  uint8_t bits;         // 1, 3 or 6
  uint8_t count;        // output bytes, 1..22
  CodeKind kind;
  uint8_t literal;  // 1 for a literal, else 0
};

constexpr CodeEntry MakeEntry(uint8_t bits, int64_t count, CodeKind kind) {
  return {kind == kAbove ? ~0ull : 0, bits, static_cast<uint8_t>(count), kind, kind == kLiteral};
}

constexpr CodeEntry DescribeCode(uint32_t code) {
  if ((code & 1u) == 0) return MakeEntry(1, 1, kLiteral);
  const bool above = (code & 2u) != 0;
  if ((code & 4u) == 0) return MakeEntry(3, 1, above ? kAbove : kRepeat);
  const uint32_t k = (code >> 3) & 7u;
  if (k == 1) return MakeEntry(6, 1, above ? kAboveRight : kTwoBack);
  return MakeEntry(6, k == 0 ? kLongRun : k, above ? kAbove : kRepeat);
}

struct CodeTable {
  CodeEntry entry[64];
};

constexpr CodeTable MakeCodeTable() {
  CodeTable t{};
  for (uint32_t i = 0; i < 64; ++i) t.entry[i] = DescribeCode(i);
  return t;
}

constexpr CodeTable kCodes = MakeCodeTable();

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The decoder's position. The flag reservoir holds only the unread bits of
// the current word (zeros above them): the next word's place in the stream is
// known only once the literals of the current one have been read.
struct ExpandState {
  const uint8_t* in;
  const uint8_t* in_end;
  uint8_t* out;
  uint8_t* out_end;
  uint8_t* dst;
  int64_t w;
  uint32_t flags = 0;  // unread flag bits, the next one lowest
  int left = 0;        // how many
  bool sound = true;
};

// Decodes one code with every check; false when decoding stops (the image is
// complete or the data is damaged).
inline bool ExactStep(ExpandState& s) {
  if (s.out >= s.out_end) return false;
  CodeEntry e = kCodes.entry[s.flags & 63u];
  // A code that does not fit in the bits left continues in the next word.
  // All literals of the current word have been read by then (a literal's
  // code is one bit), so that word is at the current position.
  if (e.bits > s.left) {
    if (s.in_end - s.in < 2) return false;
    s.flags |= (static_cast<uint32_t>(s.in[0]) | static_cast<uint32_t>(s.in[1]) << 8) << s.left;
    s.in += 2;
    s.left += 16;
    e = kCodes.entry[s.flags & 63u];
  }
  s.flags >>= e.bits;
  s.left -= e.bits;
  if (e.kind == kLiteral) {
    if (s.in >= s.in_end) return false;
    *s.out++ = *s.in++;
    return true;
  }
  const int64_t distance = e.kind == kRepeat ? 1 : e.kind == kTwoBack ? 2 : e.kind == kAboveRight ? s.w - 1 : s.w;
  // A reference must lie inside what is already written.
  if (distance < 1 || distance > s.out - s.dst) {
    s.sound = false;
    return false;
  }
  int64_t count = e.count;
  if (count > s.out_end - s.out) {
    count = s.out_end - s.out;
    s.sound = false;
  }
  uint8_t* d = s.out;
  for (int64_t i = 0; i < count; ++i) d[i] = d[i - distance];
  s.out += count;
  return true;
}

// Widest code output, and the bytes the bulk loop writes for every code.
constexpr int64_t kBulkWrite = 24;
constexpr uint8_t kZeroBlock[kBulkWrite] = {};

// Decodes while the destination has room for a whole block write, the stream
// holds the next flag word and a literal, and the row above exists; every
// code is then valid. Each code writes 24 bytes: the bytes past its count
// are rewritten by the codes that follow, before anything reads them.
// Needs w >= 22 so that an above copy never reads what it writes.
void BulkSteps(ExpandState& s) {
  const uint8_t* in = s.in;
  const uint8_t* const in_end = s.in_end;
  uint8_t* out = s.out;
  uint8_t* const out_end = s.out_end;
  const int64_t w = s.w;
  uint64_t flags = s.flags;
  int left = s.left;
  // Where each kind takes its single byte: a literal from the stream, the
  // byte kinds from the output, a repeat from `previous` and an above copy
  // from the block it copies (so the stream pointer is a harmless address).
  const int64_t back[5] = {0, 0, 2, w - 1, 0};
  uint64_t previous = out[-1];
  while (out_end - out >= kBulkWrite && in_end - in >= 3) {
    CodeEntry e = kCodes.entry[flags & 63u];
    if (e.bits > left) {
      flags |= (static_cast<uint64_t>(in[0]) | static_cast<uint64_t>(in[1]) << 8) << left;
      in += 2;
      left += 16;
      e = kCodes.entry[flags & 63u];
    }
    flags >>= e.bits;
    left -= e.bits;
    // Only addresses are chosen by the code, so no code waits for bytes
    // that an earlier code stored unless it really reads them.
    const int64_t distance = back[e.kind];
    const uint8_t* byte_at = distance != 0 ? out - distance : in;
    uint64_t byte = *byte_at;
    byte = e.kind == kRepeat ? previous : byte;
    // A byte kind writes its byte over a block of zeros, an above copy
    // writes the row above over a fill of zeros. Masks rather than
    // conditions, so that the compiler keeps this free of branches.
    const uint64_t above_mask = e.above_mask;
    const uint8_t* block = reinterpret_cast<const uint8_t*>(
        (reinterpret_cast<uintptr_t>(out - w) & above_mask) | (reinterpret_cast<uintptr_t>(kZeroBlock) & ~above_mask));
    const uint64_t fill = byte * (0x0101010101010101ull & ~above_mask);
    Store64(out, Load64(block) | fill);
    Store64(out + 8, Load64(block + 8) | fill);
    Store64(out + 16, Load64(block + 16) | fill);
    const uint64_t last = block[e.count - 1];
    previous = byte ^ ((byte ^ last) & above_mask);
    in += e.literal;
    out += e.count;
  }
  s.in = in;
  s.out = out;
  s.flags = static_cast<uint32_t>(flags);
  s.left = left;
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
  ExpandState s{stream, stream + stream_size, dst, dst + size, dst, RowWidth(size, width)};
  bool going = true;
  if (s.w >= kLongRun) {
    // The first row exactly, then the bulk of the image, then its end.
    while (going && s.out - dst < s.w) going = ExactStep(s);
    if (going) BulkSteps(s);
  }
  while (going) going = ExactStep(s);
  if (s.out < s.out_end) {
    std::memset(s.out, 0, static_cast<size_t>(s.out_end - s.out));
    return false;
  }
  return s.sound;
}

}  // namespace kolvo
