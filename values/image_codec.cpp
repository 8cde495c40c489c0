#include "values/image_codec.h"

#include <algorithm>
#include <bit>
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

// Flags of a code for the bulk loop.
constexpr uint8_t kFromStream = 1;  // a literal
constexpr uint8_t kRepeatRun = 2;   // a run of the previous byte

struct CodeEntry {
  uint8_t bits;   // 1, 3 or 6
  uint8_t count;  // output bytes, 1..22
  CodeKind kind;
  uint8_t flags;
};

constexpr CodeEntry MakeEntry(uint8_t bits, int64_t count, CodeKind kind) {
  const auto flags = static_cast<uint8_t>((kind == kLiteral ? kFromStream : 0) | (kind == kRepeat ? kRepeatRun : 0));
  return {bits, static_cast<uint8_t>(count), kind, flags};
}

constexpr CodeEntry DescribeCode(uint32_t code) {
  if ((code & 1u) == 0) return MakeEntry(1, 1, kLiteral);
  const CodeKind run = (code & 2u) != 0 ? kAbove : kRepeat;
  if ((code & 4u) == 0) return MakeEntry(3, 1, run);
  const uint32_t k = (code >> 3) & 7u;
  if (k == 1) return MakeEntry(6, 1, run == kAbove ? kAboveRight : kTwoBack);
  return MakeEntry(6, k == 0 ? kLongRun : k, run);
}

struct CodeTable {
  CodeEntry entry[64];
};

constexpr CodeTable MakeCodeTable() {
  CodeTable t{};
  for (uint32_t i = 0; i < 64; ++i) t.entry[i] = DescribeCode(i);
  return t;
}

alignas(64) constexpr CodeTable kCodes = MakeCodeTable();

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
  uint64_t flags = 0;  // unread flag bits, the next one lowest
  int left = 0;        // how many
  bool sound = true;
};

// The block the fast paths copy at once.
constexpr int64_t kBlock = 32;

// Copies kBlock bytes, loading the whole block before storing any of it:
// source and destination may overlap.
inline void CopyBlock(uint8_t* d, const uint8_t* s) {
#if defined(__GNUC__)
  typedef uint8_t Half __attribute__((vector_size(16)));
  Half a, b;
  std::memcpy(&a, s, 16);
  std::memcpy(&b, s + 16, 16);
  std::memcpy(d, &a, 16);
  std::memcpy(d + 16, &b, 16);
#else
  uint8_t block[kBlock];
  std::memcpy(block, s, kBlock);
  std::memcpy(d, block, kBlock);
#endif
}

// Copies count (1..22) bytes from distance back, byte by byte in effect.
// With a block of room it writes whole blocks: the bytes beyond count are
// rewritten by later codes before anything reads them.
inline void CopyBack(uint8_t* d, int64_t count, int64_t distance, int64_t room) {
  if (count == 1) {
    *d = d[-distance];
  } else if (room >= kBlock && distance == 1) {
    const uint64_t v = d[-1] * 0x0101010101010101ull;
    std::memcpy(d, &v, 8);
    std::memcpy(d + 8, &v, 8);
    std::memcpy(d + 16, &v, 8);
  } else if (room >= kBlock && distance >= count) {
    CopyBlock(d, d - distance);
  } else {
    for (int64_t i = 0; i < count; ++i) d[i] = d[i - distance];
  }
}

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
    s.flags |= (static_cast<uint64_t>(s.in[0]) | static_cast<uint64_t>(s.in[1]) << 8) << s.left;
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
  const int64_t room = s.out_end - s.out;
  int64_t count = e.count;
  if (count > room) {
    count = room;
    s.sound = false;
  }
  CopyBack(s.out, count, distance, room);
  s.out += count;
  return true;
}

// ---------------------------------------------------------------------------
// Expand, the bulk of the image
//
// Below the first row and far from the ends of the destination and the
// stream every code is valid, so the bulk loop runs codes without checks,
// two per step from a table of twelve flag bits. A code of one byte loads
// it from where its kind says (the stream, or the output some distance
// back) by a conditional move rather than a branch: the kinds of
// neighbouring codes follow no pattern a branch predictor could learn,
// while one-byte codes and runs come in stretches. A run is one block
// copied from the row above or from a row of copies of the previous byte;
// the bytes a block writes past the run are rewritten by the codes that
// follow before anything reads them. The previous byte is kept in a
// register, since a load of a byte that the last code has only just stored
// waits for that store.

// (flags & kMask) ? a : b, as a conditional move.
template <uint32_t kMask, class T>
inline T Choose(uint32_t flags, T a, T b) {
#if defined(__GNUC__) && defined(__x86_64__)
  __asm__("testl %[m], %k[f]\n\tcmovne %[a], %[b]" : [b] "+r"(b) : [f] "r"(flags), [m] "i"(kMask), [a] "r"(a) : "cc");
  return b;
#else
  return (flags & kMask) != 0 ? a : b;
#endif
}

// kBlock copies of each byte value.
struct FillTable {
  uint8_t row[256][kBlock];
};
constexpr FillTable MakeFillTable() {
  FillTable t{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < kBlock; ++i) t.row[v][i] = static_cast<uint8_t>(v);
  return t;
}
alignas(64) constexpr FillTable kFill = MakeFillTable();

// Two codes from twelve flag bits: their bit count (low byte) and the second
// code (high byte).
struct PairTable {
  uint16_t entry[4096];
};
constexpr PairTable MakePairTable() {
  PairTable t{};
  for (uint32_t i = 0; i < 4096; ++i) {
    const uint32_t first = kCodes.entry[i & 63u].bits;
    const uint32_t second = (i >> first) & 63u;
    t.entry[i] = static_cast<uint16_t>((first + kCodes.entry[second].bits) | second << 8);
  }
  return t;
}
alignas(64) constexpr PairTable kPairs = MakePairTable();

// Needs w >= 22, so that a copy from the row above never reads what it
// writes, and the first row written. Stops at a code boundary, with the
// state as the exact decoder would have it.
void BulkSteps(ExpandState& s) {
  // A step runs at most three codes, writing at most two runs and a block,
  // and reads at most a literal, a flag word and then 16 bytes of literals.
  constexpr int64_t kOutRoom = 2 * kLongRun + kBlock;
  constexpr int64_t kInRoom = 20;
  if (s.out_end - s.out <= kOutRoom || s.in_end - s.in <= kInRoom) return;
  uint8_t* const out_stop = s.out_end - kOutRoom;
  const uint8_t* const in_stop = s.in_end - kInRoom;
  const uint8_t* in = s.in;
  uint8_t* out = s.out;
  const int64_t w = s.w;
  const int64_t distance[5] = {0, 1, 2, w - 1, w};  // of each kind's single byte
  uint64_t flags = s.flags;
  int left = s.left;
  uint64_t previous = out[-1];
  auto run = [&](uint32_t code) {
    const CodeEntry e = kCodes.entry[code];
    if (e.count == 1) {
      const uint8_t* from = Choose<kFromStream>(e.flags, in, static_cast<const uint8_t*>(out)) - distance[e.kind];
      previous = *from;
      *out++ = static_cast<uint8_t>(previous);
      in += e.flags & kFromStream;
      return;
    }
    const uint8_t* above = out - w;
    CopyBlock(out, Choose<kRepeatRun>(e.flags, kFill.row[previous], above));
    previous = Choose<kRepeatRun, uint64_t>(e.flags, previous, above[e.count - 1]);
    out += e.count;
  };
  while (out <= out_stop && in <= in_stop) {
    const uint32_t pair = kPairs.entry[flags & 4095u];
    const int total = static_cast<int>(pair & 255u);
    if (total <= left) {
      const uint32_t first = static_cast<uint32_t>(flags & 63u);
      flags >>= total;
      left -= total;
      run(first);
      run(pair >> 8);
      continue;
    }
    // The current word ends within these two codes: the first one if it
    // fits, then the next word, then two codes (which fit after it).
    const uint32_t code = static_cast<uint32_t>(flags & 63u);
    const int bits = kCodes.entry[code].bits;
    if (bits <= left) {
      flags >>= bits;
      left -= bits;
      run(code);
    }
    flags |= (static_cast<uint64_t>(in[0]) | static_cast<uint64_t>(in[1]) << 8) << left;
    in += 2;
    left += 16;
    if ((flags & 255u) == 0) {
      // A word that starts with eight literals or more (the previous word
      // left none of its bits): copy them at once.
      const int n = std::countr_zero(flags | uint64_t{1} << left);
      uint8_t literals[16];
      std::memcpy(literals, in, 16);
      std::memcpy(out, literals, 16);
      previous = in[n - 1];
      in += n;
      out += n;
      flags >>= n;
      left -= n;
      continue;
    }
    const uint32_t next = kPairs.entry[flags & 4095u];
    const uint32_t first = static_cast<uint32_t>(flags & 63u);
    flags >>= next & 255u;
    left -= static_cast<int>(next & 255u);
    run(first);
    run(next >> 8);
  }
  s.in = in;
  s.out = out;
  s.flags = flags;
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
