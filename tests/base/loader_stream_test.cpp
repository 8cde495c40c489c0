/*
 * Checks the loader's decompressor, the resource it unpacks and the compressor that writes the
 * same format. Streams come from bytes worked out by hand, from StreamBuilder, from random or cut
 * input and from the compressor, and the result is compared with a buffer built independently by
 * the test. Output buffers carry guard bytes, so a write past the end shows up even when the
 * result is right. The resource tests initialise memory before unpacking and read the outcome from
 * the global ColorLookupTable.
 */
#include "base/loader_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "program/color_table_setup.h"
#include "base/loader_resource.h"
#include "base/memory_manager.h"
#include "values/palette.h"
#include "tools/loader_gen/loader_compress.h"

namespace kolvo {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xCC;

// Decompresses into a buffer with guard bytes behind it and checks them.
Bytes DecompressChecked(const Bytes& in, size_t out_size, bool* ok) {
  // The whole buffer starts as the guard value, so bytes the decompressor never wrote appear as
  // 0xCC in the returned part.
  Bytes out(out_size + kGuard, kGuardByte);
  *ok = DecompressLoaderStream(in.data(), in.size(), out.data(), out_size);
  for (size_t i = out_size; i < out.size(); ++i) EXPECT_EQ(out[i], kGuardByte) << "write past the end at " << i;
  // Drops the guard so that callers can compare the result with the expected bytes directly.
  out.resize(out_size);
  return out;
}

// Writes streams from bit strings in reading order ("1110") and data bytes;
// each 16-bit word is followed by the bytes read while it is current.
class StreamBuilder {
 public:
  StreamBuilder& Bits(std::string_view bits) {
    for (char c : bits) {
      // The word is written when the next bit needs room, not when the 16th arrives. Bytes added
      // after the 16th bit therefore still follow the word they belong to.
      if (used_ == 16) Flush();
      // The first bit read is the lowest. Two literals and the end mark are the bits 0011110,
      // which set bits 2 to 5 and give 0x3C.
      if (c == '1') word_ |= 1u << used_;
      ++used_;
    }
    return *this;
  }
  StreamBuilder& Byte(uint8_t b) {
    // Held back until the word is complete, because the word stands before its bytes in the
    // stream.
    bytes_.push_back(b);
    return *this;
  }
  // The bit goes first: it may flush a full word, and the byte then belongs to the new one.
  StreamBuilder& Literal(uint8_t b) { return Bits("0").Byte(b); }
  // A copy flag, the length code 1110 and the count byte 0xFF. That leaves 0 to 254 as real count
  // bytes, for copies of 25 to 279 bytes.
  StreamBuilder& End() { return Bits("11110").Byte(0xFF); }
  Bytes Finish() {
    // Writes the last, partly filled word; its unused bits stay 0.
    if (used_ > 0) Flush();
    return out_;
  }

 private:
  void Flush() {
    // Low byte first.
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    out_.insert(out_.end(), bytes_.begin(), bytes_.end());
    bytes_.clear();
    word_ = 0;
    used_ = 0;
  }
  Bytes out_, bytes_;
  uint32_t word_ = 0;
  int used_ = 0;
};

// Copies one byte at a time, so a count above the distance repeats what was just added: {7} with
// count 5 and distance 1 becomes six 7s. The distance must lie between 1 and the current size.
void CopyInto(Bytes& out, size_t count, size_t distance) {
  for (size_t i = 0; i < count; ++i) out.push_back(out[out.size() - distance]);
}

// Streams worked out by hand, bit by bit, from the format.
TEST(LoaderStream, HandWrittenStreams) {
  struct Case {
    std::string name;
    Bytes stream;
    size_t out_size;
    Bytes out;
    bool ok;
  };
  // For example, 0xE4 0x01 reads as 0, 0, 1, 00, 11110: two literals, then a copy of count 2 whose
  // distance is the byte 2, then the end mark. 0xEE 0x03 reads as 0, 1, 110, 1, 11110: the literal
  // 7, a copy of count 5 with distance 1, then the end mark, for six bytes in all.
  const std::vector<Case> cases = {
      {"two literals and the end mark", {0x3C, 0x00, 0x41, 0x42, 0xFF}, 2, {0x41, 0x42}, true},
      {"the end mark before the output is full", {0x3C, 0x00, 0x41, 0x42, 0xFF}, 3, {0x41, 0x42, 0}, false},
      {"count 2 takes no distance bits", {0xE4, 0x01, 0x01, 0x02, 0x02, 0xFF}, 4, {1, 2, 1, 2}, true},
      {"overlapping copy of the previous byte", {0xEE, 0x03, 0x07, 0x01, 0xFF}, 6, Bytes(6, 7), true},
      {"length 7 reads a count byte", {0xDE, 0x07, 0x03, 0x00, 0x01, 0xFF}, 26, Bytes(26, 3), true},
      // the longest even length ends without a closing 0; the end mark's bits
      // continue in a second word that follows the first word's bytes
      {"length 24 has no closing bit", {0xFA, 0xFF, 0x09, 0x01, 0x07, 0x00, 0xFF}, 24, Bytes(24, 9), true},
      {"a copy stops when the output is full", {0xEE, 0x03, 0x07, 0x01, 0xFF}, 4, Bytes(4, 7), true},
      {"a literal when the output is full ends", {0x3C, 0x00, 0x41, 0x42, 0xFF}, 1, {0x41}, true},
      {"empty input", {}, 3, {0, 0, 0}, false},
      {"empty input, nothing wanted", {}, 0, {}, true},
      {"copy before the start", {0x01, 0x00, 0x01}, 3, {0, 0, 0}, false},
      {"distance 0", {0x02, 0x00, 0x05, 0x00}, 3, {5, 0, 0}, false},
      {"count byte missing", {0x0F, 0x00}, 2, {0, 0}, false},
      {"distance byte missing", {0x02, 0x00, 0x05}, 3, {5, 0, 0}, false},
      {"half a control word", {0x00}, 1, {0}, false},
  };
  for (const Case& c : cases) {
    Bytes out(c.out_size + kGuard, kGuardByte);
    // Zeroed here, unlike in DecompressChecked, so the expected bytes of a failing case show 0
    // where nothing was written.
    std::fill(out.begin(), out.begin() + static_cast<long>(c.out_size), 0);
    const bool ok = DecompressLoaderStream(c.stream.data(), c.stream.size(), out.data(), c.out_size);
    for (size_t i = c.out_size; i < out.size(); ++i) EXPECT_EQ(out[i], kGuardByte) << c.name;
    out.resize(c.out_size);
    EXPECT_EQ(out, c.out) << c.name;
    // Success means that the wanted size was reached. A stream cut off by a full output passes,
    // while an end mark that comes too early fails and keeps the bytes made so far.
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

TEST(LoaderStream, ExhaustedInputInsideTheLengthCodeReadsAsZero) {
  // 15 literals, then a copy flag as the word's last bit. No whole word is
  // left, so the length bits read as 0 (count 2), and the one byte left is
  // the distance.
  Bytes stream = {0x00, 0x80};
  Bytes want;
  for (uint8_t i = 1; i <= 15; ++i) {
    stream.push_back(i);
    want.push_back(i);
  }
  stream.push_back(0x01);
  CopyInto(want, 2, 1);
  bool ok = false;
  // There is no end mark: 15 literals and a copy of 2 fill the 17 wanted bytes, and that is enough
  // for success.
  EXPECT_EQ(DecompressChecked(stream, want.size(), &ok), want);
  EXPECT_TRUE(ok);
}

TEST(LoaderStream, EveryLengthCode) {
  struct Case {
    std::string_view bits;  // after the copy flag
    int count_byte;         // -1: none
    size_t count;
  };
  // A length starts at 2, the first bit adds 0 or 1, and each following 1 adds 2 until a closing
  // 0. The code 1110 would be 7 but announces a count byte to which 25 is added, so longer codes
  // count one less: 01110 is 2 + 6 - 1 = 7. After eleven following ones no closing bit is read,
  // which gives 23 or 24.
  const std::vector<Case> cases = {
      {"00", -1, 2},           {"10", -1, 3},           {"010", -1, 4},         {"110", -1, 5},
      {"0110", -1, 6},         {"1110", 0, 25},         {"1110", 254, 279},     {"1110", 100, 125},
      {"01110", -1, 7},        {"11110", -1, 8},        {"01111111110", -1, 19}, {"011111111110", -1, 21},
      {"111111111110", -1, 22}, {"011111111111", -1, 23}, {"111111111111", -1, 24},
  };
  StreamBuilder b;
  // Three different literals first, so that distance 3 is valid from the first copy on and a wrong
  // distance changes the bytes.
  Bytes want = {1, 2, 3};
  for (uint8_t v : want) b.Literal(v);
  for (const Case& c : cases) {
    b.Bits("1").Bits(c.bits);
    if (c.count_byte >= 0) b.Byte(static_cast<uint8_t>(c.count_byte));
    // Count 2 is the one length without distance bits; its distance is a single byte.
    if (c.count == 2) {
      b.Byte(2);
      CopyInto(want, 2, 2);
    } else {
      b.Bits("1").Byte(3);  // distance 3
      CopyInto(want, c.count, 3);
    }
  }
  const Bytes stream = b.End().Finish();
  bool ok = false;
  EXPECT_EQ(DecompressChecked(stream, want.size(), &ok), want);
  EXPECT_TRUE(ok);
}

TEST(LoaderStream, EveryDistanceClass) {
  struct Case {
    std::string_view bits;
    unsigned high;
  };
  // The code gives the high part of the distance, and the byte after it the low part. The largest
  // is 31 * 256 + 255 = 8191.
  const std::vector<Case> cases = {
      {"1", 0},        {"0000", 1},     {"0001", 2},     {"00100", 3},   {"00101", 4},
      {"00111", 6},    {"010000", 7},   {"010110", 13},  {"0101110", 14}, {"0110100", 20},
      {"0111111", 31},
  };
  std::mt19937 rng(99);
  StreamBuilder b;
  Bytes want;
  // More literals than the largest distance of 8191, so all the copies below start inside the
  // output. Noise makes a wrong distance visible.
  for (int i = 0; i < 8300; ++i) {
    const auto v = static_cast<uint8_t>(rng());
    b.Literal(v);
    want.push_back(v);
  }
  for (const Case& c : cases) {
    // Starts at 1 because high part 0 with low byte 0 would be distance 0, which is refused.
    for (const uint8_t low : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xFF}}) {
      // The order is fixed by the format: copy flag, length code, distance code, low byte.
      b.Bits("1").Bits("110").Bits(c.bits).Byte(low);  // count 5
      CopyInto(want, 5, c.high * 256 + low);
    }
  }
  const Bytes stream = b.End().Finish();
  bool ok = false;
  EXPECT_EQ(DecompressChecked(stream, want.size(), &ok), want);
  EXPECT_TRUE(ok);
}

TEST(LoaderStream, DamagedInputNeverLeavesItsBuffers) {
  std::mt19937 rng(4242);
  for (int trial = 0; trial < 3000; ++trial) {
    // Exactly sized heap copies so that the sanitizer sees any overrun.
    const size_t n = rng() % 200;
    std::vector<uint8_t> in(n);
    // Odd trials use all byte values. Even trials use 0 to 3, which leaves most control bits 0 and
    // so gives many literals.
    for (auto& v : in) v = static_cast<uint8_t>(rng() % (trial % 2 ? 256 : 4));
    const size_t out_size = rng() % 400;
    bool ok = false;
    // The result is ignored, since random input may happen to succeed; the guard check inside is
    // the test, and sizes of 0 occur on both sides.
    DecompressChecked(in, out_size, &ok);
  }
}

TEST(LoaderStream, TruncatedResourceFailsCleanly) {
  // The stream proper starts behind the header.
  const Bytes stream(kLoaderResource + kLoaderHeaderSize, kLoaderResource + kLoaderResourceSize);
  // Every cut loses codes that make bytes (the last 40 bytes hold more than the end mark).
  for (size_t cut = 0; cut + 40 <= stream.size(); cut += 1 + stream.size() / 97) {
    const Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
    // Starts as true, so the check passes only if the call reports the failure.
    bool ok = true;
    DecompressChecked(part, kColorLookupSize, &ok);
    EXPECT_FALSE(ok) << "cut at " << cut;
  }
}

TEST(LoaderResource, HeaderThenAStreamOfTheColourTable) {
  ASSERT_GT(kLoaderResourceSize, kLoaderHeaderSize);
  const Bytes header(kLoaderResource, kLoaderResource + kLoaderHeaderSize);
  // The parentheses around the list keep its commas from splitting the macro's arguments.
  EXPECT_EQ(header, (Bytes{0x1B, 0x58, 0x43, 0x44, 0x00, 0x00}));
}

TEST(LoaderResource, UnpacksToTheNearestColourRule) {
  ASSERT_TRUE(memory::Initialise());
  // The palette is set up before the table is compared with NearestPaletteIndex.
  BuildStdPalette();
  ASSERT_TRUE(UnpackColorLookupTable());
  ASSERT_NE(ColorLookupTable, nullptr);
  for (int b = 0; b < 64; ++b) {
    for (int g = 0; g < 64; ++g) {
      for (int r = 0; r < 64; ++r) {
        // Blue is the slowest index and red the fastest, with 64 levels each: r 1, g 2, b 3 is
        // entry 3 * 4096 + 2 * 64 + 1 = 12417 of 262144.
        const uint8_t got = ColorLookupTable[b * 4096 + g * 64 + r];
        const uint8_t want = NearestPaletteIndex(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        // Stops at the first mismatch instead of reporting up to 262144 of them.
        ASSERT_EQ(got, want) << "r6 " << r << " g6 " << g << " b6 " << b;
        ASSERT_TRUE(got >= 2 && got <= 223);
      }
    }
  }
}

TEST(LoaderResource, BadResourcesAreRefused) {
  ASSERT_TRUE(memory::Initialise());
  const auto* real = reinterpret_cast<const uint8_t*>(kLoaderResource);
  const Bytes garbage(5000, 0x55);
  struct Case {
    std::string name;
    const uint8_t* data;
    size_t size;
  };
  // Both cut cases keep a correct header, so they are refused for the stream behind it.
  const std::vector<Case> cases = {
      {"missing", nullptr, 0},
      {"shorter than the header", real, 5},
      {"header only", real, kLoaderHeaderSize},
      {"cut in half", real, kLoaderResourceSize / 2},
      {"cut near the end", real, kLoaderResourceSize - 40},
      {"garbage", garbage.data(), garbage.size()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(UnpackColorLookupTable(c.data, c.size)) << c.name;
    // After a refusal the pointer is null, not a partly filled table.
    EXPECT_EQ(ColorLookupTable, nullptr) << c.name;
  }
  // A refusal leaves nothing behind that would stop a good unpack.
  EXPECT_TRUE(UnpackColorLookupTable());
  EXPECT_NE(ColorLookupTable, nullptr);
}

// The generator's compressor, checked against the runtime's decompressor.
TEST(LoaderCompressor, RoundTrip) {
  std::mt19937 rng(2024);
  // The generator is captured by reference, so successive trials continue one sequence and get
  // different data.
  auto make = [&](int kind, size_t n) {
    Bytes d(n);
    switch (kind) {
      case 0:  // noise
        for (auto& v : d) v = static_cast<uint8_t>(rng());
        break;
      case 1:  // two symbols
        for (auto& v : d) v = static_cast<uint8_t>(rng() & 1);
        break;
      case 2:  // long runs, longer than one copy can be
        for (size_t i = 0; i < n;) {
          // Up to 900 bytes, while one copy covers at most 279, so long runs need several copies.
          const size_t run = 1 + rng() % 900;
          const auto v = static_cast<uint8_t>(rng());
          for (size_t k = 0; k < run && i < n; ++k) d[i++] = v;
        }
        break;
      default:  // blocks repeated from near, far and out-of-reach distances
        for (size_t i = 0; i < n; ++i) {
          // 8191 is the farthest distance the format can express; repeats at 8192 and 9000 must be
          // left to literals or nearer matches.
          const size_t back = std::vector<size_t>{3, 64, 4096, 8191, 8192, 9000}[rng() % 6];
          // A byte too near the start for its distance is noise, and so is about one in eight of
          // the others, which breaks up the matches.
          d[i] = (i >= back && rng() % 8 != 0) ? d[i - back] : static_cast<uint8_t>(rng());
        }
        break;
    }
    return d;
  };
  for (int trial = 0; trial < 32; ++trial) {
    const int kind = trial % 4;
    // The first eight trials have sizes 0 to 7, covering empty and tiny inputs for all four kinds
    // twice.
    const size_t n = trial < 8 ? static_cast<size_t>(trial) : (kind == 1 ? 2000 : 1 + rng() % 20000);
    const Bytes data = make(kind, n);
    const std::vector<uint8_t> stream = CompressLoaderStream(data.data(), data.size());
    bool ok = false;
    const Bytes back = DecompressChecked(stream, data.size(), &ok);
    // Stops before the comparison, so a failed unpack is reported as such.
    ASSERT_TRUE(ok) << "kind " << kind << " size " << n;
    ASSERT_EQ(back, data) << "kind " << kind << " size " << n;
  }
}

TEST(LoaderCompressor, FindsRepeatsAcrossTheWholeWindow) {
  // Noise followed by the same noise 8000 bytes later: only a far copy helps.
  std::mt19937 rng(5);
  Bytes data(16000);
  for (size_t i = 0; i < 8000; ++i) data[i] = static_cast<uint8_t>(rng());
  for (size_t i = 8000; i < data.size(); ++i) data[i] = data[i - 8000];
  const std::vector<uint8_t> stream = CompressLoaderStream(data.data(), data.size());
  // A literal costs a bit and a byte, so the first 8000 bytes take about 9000. The other 800 are
  // room for the copies at distance 8000; without them the stream would need about 18000 bytes.
  EXPECT_LT(stream.size(), 8000u * 9 / 8 + 8000u / 10);
}

}  // namespace
}  // namespace kolvo
