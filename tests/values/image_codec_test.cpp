#include "values/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kolvo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Fill(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Sequence(uint8_t first, size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
  return out;
}

Bytes CompressToVector(const Bytes& src, int64_t width) {
  const int64_t size = static_cast<int64_t>(src.size());
  Bytes dst(static_cast<size_t>(CompressBound(size)));
  const int64_t n = Compress(dst.data(), src.data(), size, width);
  EXPECT_GE(n, 0);
  EXPECT_LE(n, CompressBound(size));
  dst.resize(static_cast<size_t>(n));
  return dst;
}

constexpr size_t kGuard = 32;
constexpr int64_t kLongRunForTest = 22;  // the count of a run code with k = 0
constexpr uint8_t kGuardByte = 0xCC;

// Expands into a buffer with guard bytes behind it and checks that they stay.
Bytes ExpandChecked(const Bytes& stream, int64_t size, int64_t width, bool* sound) {
  Bytes dst(static_cast<size_t>(size) + kGuard, kGuardByte);
  *sound = Expand(dst.data(), size, stream.data(), static_cast<int64_t>(stream.size()), width);
  for (size_t i = static_cast<size_t>(size); i < dst.size(); ++i) {
    EXPECT_EQ(dst[i], kGuardByte) << "write past the image at " << i;
  }
  dst.resize(static_cast<size_t>(size));
  return dst;
}

// Images whose codes are known, with the exact stream the encoder must make
// and the decoder must read. Streams are worked out by hand from the code
// table: flag bits least significant first, a word's literals after it.
struct ExactCase {
  std::string name;
  Bytes image;
  int64_t width;
  Bytes stream;
};

std::vector<ExactCase> ExactCases() {
  return {
      // literal, repeat 22 x4, repeat 7, repeat 4
      {"one colour: literal then repeat-22 codes", Fill(100, 0x2A), 10,
       {0x8A, 0xA2, 0x2A, 0x28, 0xFA, 0x12, 0x00}},
      {"one colour, width 1", Fill(100, 0x2A), 1, {0x8A, 0xA2, 0x2A, 0x28, 0xFA, 0x12, 0x00}},
      {"run of 8 is repeat 7 plus a single", Fill(9, 5), 9, {0xFA, 0x00, 0x05}},
      {"run of 23 is repeat 22 plus a single", Fill(24, 5), 24, {0x8A, 0x00, 0x05}},
      {"run of 5 is repeat 5", Fill(6, 7), 6, {0x5A, 0x00, 0x07}},
      // two literals, then two-back twice: the whole image is one row
      {"width 1 gives no above codes", {1, 2, 1, 2}, 1, {0x34, 0x0D, 0x01, 0x02}},
      {"width above size gives no above codes", {1, 2, 1, 2}, 5, {0x34, 0x0D, 0x01, 0x02}},
      // the same pixels in rows of 2: the last byte comes from above
      {"width 2 uses the byte above", {1, 2, 1, 2}, 2, {0x34, 0x03, 0x01, 0x02}},
      {"above run of 8 is above 7 plus a single", {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3}, 3,
       {0xF0, 0x0F, 0x01, 0x02, 0x03, 0x04}},
      {"above run of 22", Concat({{1, 2, 3, 4}, {2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}}),
       3, {0x70, 0x00, 0x01, 0x02, 0x03, 0x04}},
      {"above-right", {1, 2, 3, 4, 5, 3}, 4, {0xE0, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05}},
      // literals 1 4 3, two-back, then run 1 = above 1: the tie goes to the run
      {"tie between run and above goes to the run", {1, 4, 3, 4, 4, 9}, 3,
       {0x68, 0x02, 0x01, 0x04, 0x03, 0x09}},
      {"16 literals fill one word exactly", Sequence(0x10, 16), 16, Concat({{0x00, 0x00}, Sequence(0x10, 16)})},
      {"a 17th literal starts the next word", Sequence(0x10, 17), 17,
       Concat({{0x00, 0x00}, Sequence(0x10, 16), {0x00, 0x00, 0x20}})},
      // 15 literals, a repeat 22 whose bits straddle the words, a literal
      {"code across a word boundary", Concat({Sequence(10, 15), Fill(22, 24), {99}}), 38,
       Concat({{0x00, 0x80}, Sequence(10, 15), {0x02, 0x00, 99}})},
  };
}

TEST(ImageCodec, CompressWritesTheExactStream) {
  for (const ExactCase& c : ExactCases()) {
    EXPECT_EQ(CompressToVector(c.image, c.width), c.stream) << c.name;
  }
}

TEST(ImageCodec, ExpandReadsTheExactStream) {
  for (const ExactCase& c : ExactCases()) {
    bool sound = false;
    EXPECT_EQ(ExpandChecked(c.stream, static_cast<int64_t>(c.image.size()), c.width, &sound), c.image) << c.name;
    EXPECT_TRUE(sound) << c.name;
  }
}

// Streams our encoder would not write but the decoder must accept.
TEST(ImageCodec, ExpandAcceptsEveryCodeInEveryPosition) {
  struct Case {
    std::string name;
    Bytes stream;
    int64_t width;
    Bytes image;
  };
  const std::vector<Case> cases = {
      {"above 5 overlapping its own output", {0xBC, 0x00, 0x01, 0x02}, 2, {1, 2, 1, 2, 1, 2, 1}},
      {"above 22 overlapping its own output", {0x1C, 0x00, 0x01, 0x02}, 2,
       Concat({{1, 2}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}})},
      {"single repeat", {0x02, 0x00, 0x41}, 0, {0x41, 0x41}},
      {"repeat 22", {0x0A, 0x00, 0x09}, 0, Fill(23, 9)},
      {"two back", {0x34, 0x00, 0x01, 0x02}, 0, {1, 2, 1}},
      {"single above", {0x18, 0x00, 0x01, 0x02, 0x03}, 3, {1, 2, 3, 1}},
      // a single-row image still has the above-right code, size - 1 back
      {"above-right in one row", {0x78, 0x00, 0x01, 0x02, 0x03}, 0, {1, 2, 3, 1}},
      {"above-right", {0xF0, 0x00, 0x01, 0x02, 0x03, 0x04}, 4, {1, 2, 3, 4, 2}},
      {"bytes after the image are ignored", {0x02, 0x00, 0x41, 0xFF, 0xFF, 0xFF}, 0, {0x41, 0x41}},
  };
  for (const Case& c : cases) {
    bool sound = false;
    EXPECT_EQ(ExpandChecked(c.stream, static_cast<int64_t>(c.image.size()), c.width, &sound), c.image) << c.name;
    EXPECT_TRUE(sound) << c.name;
  }
}

TEST(ImageCodec, DamagedStreamsStayInsideTheirBuffersAndLeaveZeros) {
  struct Case {
    std::string name;
    Bytes stream;
    int64_t size;
    int64_t width;
    Bytes image;  // what comes out
  };
  const std::vector<Case> cases = {
      {"empty stream", {}, 4, 2, {0, 0, 0, 0}},
      {"half a flag word", {0x00}, 3, 0, {0, 0, 0}},
      {"literals run out", {0x00, 0x00, 0x01, 0x02}, 5, 0, {1, 2, 0, 0, 0}},
      {"flag bits run out", Concat({{0x00, 0x00}, Sequence(1, 16)}), 20, 0, Concat({Sequence(1, 16), Fill(4, 0)})},
      {"repeat with nothing before", {0x01, 0x00}, 3, 0, {0, 0, 0}},
      {"two back after one byte", {0x1A, 0x00, 0x07}, 3, 0, {7, 0, 0}},
      {"above before the first row ends", {0x0C, 0x00, 0x01, 0x02}, 6, 4, {1, 2, 0, 0, 0, 0}},
      {"above with width over the size", {0x0C, 0x00, 0x01, 0x02}, 6, 9, {1, 2, 0, 0, 0, 0}},
      {"above-right before it exists", {0x1E, 0x00, 0x01}, 6, 4, {1, 0, 0, 0, 0, 0}},
      {"repeat 22 past the end", {0x0A, 0x00, 0x09}, 10, 0, Fill(10, 9)},
      {"above 22 past the end", {0x1C, 0x00, 0x01, 0x02}, 7, 2, {1, 2, 1, 2, 1, 2, 1}},
      {"repeat 7 past the end", {0x7A, 0x00, 0x03}, 4, 0, Fill(4, 3)},
  };
  for (const Case& c : cases) {
    bool sound = true;
    EXPECT_EQ(ExpandChecked(c.stream, c.size, c.width, &sound), c.image) << c.name;
    EXPECT_FALSE(sound) << c.name;
  }
}

TEST(ImageCodec, DamagedStreamOverwritesEarlierContent) {
  // The destination may hold an older image: what cannot be decoded is 0.
  const Bytes stream = {0x00, 0x00, 0x05};
  Bytes dst(8, 0x77);
  EXPECT_FALSE(Expand(dst.data(), 8, stream.data(), 3, 4));
  EXPECT_EQ(dst, (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ImageCodec, EmptyImages) {
  uint8_t dst[4] = {0xCC, 0xCC, 0xCC, 0xCC};
  const uint8_t src[1] = {1};
  EXPECT_EQ(Compress(dst, src, 0, 4), 0);
  EXPECT_EQ(Compress(dst, src, -5, 4), 0);
  EXPECT_EQ(dst[0], 0xCC);
  EXPECT_TRUE(Expand(dst, 0, src, 1, 4));
  EXPECT_EQ(dst[0], 0xCC);
}

// Images of the kinds programs hold, for the round-trip property.
Bytes MakeImage(std::mt19937& rng, int kind, int64_t width, int64_t height) {
  const int64_t size = width * height;
  Bytes img(static_cast<size_t>(size));
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> few(2, 6);
  const int colours = few(rng);
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      uint8_t v = 0;
      switch (kind) {
        case 0: v = static_cast<uint8_t>(byte(rng)); break;                       // noise
        case 1: v = static_cast<uint8_t>(byte(rng) % colours); break;             // few-colour noise
        case 2: v = static_cast<uint8_t>((y / 3) % colours + 2); break;           // horizontal stripes
        case 3: v = static_cast<uint8_t>((x / 2) % colours + 2); break;           // vertical stripes
        case 4: v = static_cast<uint8_t>((x + y) % 7 + 2); break;                 // diagonal
        case 5: v = static_cast<uint8_t>(x * 200 / std::max<int64_t>(width, 1)); break;  // gradient
        default:                                                                   // flat areas, specks
          v = static_cast<uint8_t>(((x / 9) ^ (y / 5)) % colours);
          if (byte(rng) < 8) v = static_cast<uint8_t>(byte(rng));
          break;
      }
      img[static_cast<size_t>(y * width + x)] = v;
    }
  }
  return img;
}

TEST(ImageCodec, RoundTripOverImageKindsAndWidths) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int64_t> dim(1, 90);
  for (int trial = 0; trial < 400; ++trial) {
    const int kind = trial % 7;
    const int64_t w = dim(rng);
    const int64_t h = dim(rng);
    const Bytes img = MakeImage(rng, kind, w, h);
    const int64_t size = w * h;
    // The true width, and widths the codec must treat as one row or as other rows.
    for (const int64_t width : {w, int64_t{1}, int64_t{0}, int64_t{-3}, size, size + 1, w + 1, int64_t{2}}) {
      const Bytes stream = CompressToVector(img, width);
      EXPECT_LE(static_cast<int64_t>(stream.size()), size * 9 / 8 + 2) << "kind " << kind << " width " << width;
      bool sound = false;
      const Bytes back = ExpandChecked(stream, size, width, &sound);
      ASSERT_TRUE(sound) << "kind " << kind << " " << w << "x" << h << " width " << width;
      ASSERT_EQ(back, img) << "kind " << kind << " " << w << "x" << h << " width " << width;
    }
  }
}

TEST(ImageCodec, RowsThatRepeatCompressWellOnlyWithTheirWidth) {
  // Rows of noise repeated: only the row-above codes can find them.
  std::mt19937 rng(7);
  const int64_t w = 64, h = 32;
  Bytes img(static_cast<size_t>(w * h));
  for (int64_t x = 0; x < w; ++x) img[static_cast<size_t>(x)] = static_cast<uint8_t>(rng());
  for (int64_t i = w; i < w * h; ++i) img[static_cast<size_t>(i)] = img[static_cast<size_t>(i - w)];
  const size_t with_rows = CompressToVector(img, w).size();
  const size_t one_row = CompressToVector(img, 1).size();
  EXPECT_LT(with_rows * 5, one_row);
}


// ---------------------------------------------------------------------------
// Expand against a plain decoder written from the format: one flag bit at a
// time, every copy byte by byte.

struct Decoded {
  Bytes image;
  bool sound;
};

Decoded ReferenceExpand(const Bytes& stream, int64_t size, int64_t width) {
  const int64_t w = width > 1 && width <= size ? width : size;
  Bytes out;
  out.reserve(static_cast<size_t>(size));
  size_t pos = 0;
  uint32_t word = 0;
  int used = 16;  // bits of the current flag word already read
  auto bit = [&](uint32_t* b) {
    if (used == 16) {
      if (stream.size() - pos < 2) return false;
      word = static_cast<uint32_t>(stream[pos] | stream[pos + 1] << 8);
      pos += 2;
      used = 0;
    }
    *b = (word >> used++) & 1u;
    return true;
  };
  bool sound = true;
  while (static_cast<int64_t>(out.size()) < size) {
    uint32_t first = 0, above = 0, coded = 0;
    if (!bit(&first)) break;
    if (first == 0) {
      if (pos >= stream.size()) break;
      out.push_back(stream[pos++]);
      continue;
    }
    if (!bit(&above) || !bit(&coded)) break;
    int64_t count = 1;
    int64_t distance = above != 0 ? w : 1;
    if (coded != 0) {
      uint32_t k = 0;
      bool complete = true;
      for (int i = 0; i < 3 && complete; ++i) {
        uint32_t b = 0;
        complete = bit(&b);
        k |= b << i;
      }
      if (!complete) break;
      if (k == 0) {
        count = kLongRunForTest;
      } else if (k == 1) {
        distance = above != 0 ? w - 1 : 2;
      } else {
        count = k;
      }
    }
    const auto written = static_cast<int64_t>(out.size());
    if (distance < 1 || distance > written) {
      sound = false;
      break;
    }
    if (count > size - written) {
      count = size - written;
      sound = false;
    }
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t byte = out[out.size() - static_cast<size_t>(distance)];
      out.push_back(byte);
    }
  }
  const bool complete = static_cast<int64_t>(out.size()) == size;
  out.resize(static_cast<size_t>(size), 0);
  return {out, complete && sound};
}

// Writes codes in the stream format: flag bits least significant first, each
// word followed by the literals of its codes.
class StreamWriter {
 public:
  void Code(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ == 16) Flush();
      word_ |= ((value >> i) & 1u) << used_;
      ++used_;
    }
  }
  void Literal(uint8_t byte) {
    Code(0, 1);
    literals_.push_back(byte);
  }
  Bytes Finish() {
    if (used_ > 0) Flush();
    return out_;
  }

 private:
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    out_.insert(out_.end(), literals_.begin(), literals_.end());
    literals_.clear();
    word_ = 0;
    used_ = 0;
  }

  Bytes out_;
  Bytes literals_;
  uint32_t word_ = 0;
  int used_ = 0;
};

// A sound stream of codes of every kind in random order, each where it is
// valid, and the image it stands for (worked out byte by byte as it goes).
Bytes RandomCodes(std::mt19937& rng, int64_t size, int64_t width, Bytes* image) {
  const int64_t w = width > 1 && width <= size ? width : size;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> short_count(2, 7);
  StreamWriter out;
  Bytes& img = *image;
  img.clear();
  auto copy = [&img](int64_t count, int64_t distance) {
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t v = img[img.size() - static_cast<size_t>(distance)];
      img.push_back(v);
    }
  };
  // A count the room allows, in the form of its code: 1, 22 or 2..7.
  auto run_count = [&](int64_t room) -> int64_t {
    const int pick = percent(rng);
    const int64_t count = pick < 30 ? 1 : pick < 55 ? kLongRunForTest : short_count(rng);
    return count <= room ? count : 1;
  };
  while (static_cast<int64_t>(img.size()) < size) {
    const auto written = static_cast<int64_t>(img.size());
    const int64_t room = size - written;
    const int pick = percent(rng);
    if (pick < 20 && written >= 1) {
      const int64_t count = run_count(room);
      out.Code(count == 1 ? 1 : count == kLongRunForTest ? 5 : 8 * static_cast<uint32_t>(count) + 5,
               count == 1 ? 3 : 6);
      copy(count, 1);
    } else if (pick < 32 && written >= 2) {
      out.Code(13, 6);
      copy(1, 2);
    } else if (pick < 60 && written >= w) {
      const int64_t count = run_count(room);
      out.Code(count == 1 ? 3 : count == kLongRunForTest ? 7 : 8 * static_cast<uint32_t>(count) + 7,
               count == 1 ? 3 : 6);
      copy(count, w);
    } else if (pick < 72 && w >= 2 && written >= w - 1) {
      out.Code(15, 6);
      copy(1, w - 1);
    } else {
      // Few values, so that runs and references also arise by chance; now
      // and then a burst of literals, as in noisy pictures.
      const int64_t burst = percent(rng) < 10 ? std::min<int64_t>(room, 8 + percent(rng) % 17) : 1;
      for (int64_t i = 0; i < burst; ++i) {
        const auto v = static_cast<uint8_t>(percent(rng) < 50 ? byte(rng) % 4 : byte(rng));
        out.Literal(v);
        img.push_back(v);
      }
    }
  }
  return out.Finish();
}

// Widths that make rows of every kind: narrow, wide, one row, invalid.
int64_t RandomWidth(std::mt19937& rng, int64_t size) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int64_t> narrow(2, 30);
  std::uniform_int_distribution<int64_t> wide(22, 700);
  switch (pick(rng)) {
    case 0: return 0;
    case 1: return size;
    case 2: return size + 1;
    case 3:
    case 4: return narrow(rng);
    default: return wide(rng);
  }
}

// Expands into a destination that holds an older image and guard bytes
// behind it; checks the guards and that the result agrees with the plain
// decoder, byte for byte and in whether the stream was sound.
void ExpectSameAsReference(const Bytes& stream, int64_t size, int64_t width, std::mt19937& rng,
                           const std::string& what) {
  const Decoded want = ReferenceExpand(stream, size, width);
  Bytes dst(static_cast<size_t>(size) + kGuard, kGuardByte);
  for (int64_t i = 0; i < size; ++i) dst[static_cast<size_t>(i)] = static_cast<uint8_t>(rng());
  // A copy of the stream in a buffer of its own size, so that a sanitizer
  // sees any read past it.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size()]);
  std::copy(stream.begin(), stream.end(), exact.get());
  const bool sound = Expand(dst.data(), size, exact.get(), static_cast<int64_t>(stream.size()), width);
  for (size_t i = static_cast<size_t>(size); i < dst.size(); ++i) {
    ASSERT_EQ(dst[i], kGuardByte) << what << ": write past the image at " << i;
  }
  dst.resize(static_cast<size_t>(size));
  ASSERT_EQ(sound, want.sound) << what;
  ASSERT_EQ(dst, want.image) << what;
}

TEST(ImageCodec, ExpandAgreesWithAPlainDecoderOnRandomCodes) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int64_t> small(1, 200);
  std::uniform_int_distribution<int64_t> large(200, 8000);
  for (int trial = 0; trial < 600; ++trial) {
    const int64_t size = trial % 3 == 0 ? small(rng) : large(rng);
    const int64_t width = RandomWidth(rng, size);
    Bytes image;
    Bytes stream = RandomCodes(rng, size, width, &image);
    const std::string what = "trial " + std::to_string(trial) + " size " + std::to_string(size) + " width " +
                             std::to_string(width);
    // The plain decoder itself reads what the codes stand for.
    const Decoded plain = ReferenceExpand(stream, size, width);
    ASSERT_TRUE(plain.sound) << what;
    ASSERT_EQ(plain.image, image) << what;
    if (trial % 4 == 0) stream.insert(stream.end(), {0xFF, 0x13, 0x00});  // bytes after the image
    ExpectSameAsReference(stream, size, width, rng, what);
  }
}

// Damage of the kinds storage and transfer cause.
Bytes Damage(std::mt19937& rng, Bytes stream) {
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_int_distribution<int> times(1, 4);
  const int n = times(rng);
  for (int i = 0; i < n && !stream.empty(); ++i) {
    std::uniform_int_distribution<size_t> at(0, stream.size() - 1);
    const size_t p = at(rng);
    switch (kind(rng)) {
      case 0: stream[p] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 1: stream[p] = static_cast<uint8_t>(rng()); break;
      case 2: stream.resize(p); break;
      case 3: stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(p)); break;
      case 4: stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(p), static_cast<uint8_t>(rng())); break;
      default: stream[p] = 0xFF; break;  // a word of run codes
    }
  }
  return stream;
}

TEST(ImageCodec, ExpandAgreesWithAPlainDecoderOnDamagedStreams) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int64_t> dim(1, 90);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int trial = 0; trial < 1500; ++trial) {
    const int64_t w = dim(rng), h = dim(rng);
    int64_t size = w * h;
    int64_t width = percent(rng) < 70 ? w : RandomWidth(rng, size);
    Bytes stream;
    const int source = percent(rng);
    if (source < 40) {
      stream = CompressToVector(MakeImage(rng, trial % 7, w, h), width);
    } else if (source < 80) {
      Bytes image;
      stream = RandomCodes(rng, size, width, &image);
    } else {
      stream.resize(static_cast<size_t>(rng() % 300));
      for (uint8_t& b : stream) b = static_cast<uint8_t>(rng());
    }
    if (source < 80) stream = Damage(rng, stream);
    // A size other than the one the stream was made for.
    if (percent(rng) < 15) size = std::max<int64_t>(0, size + static_cast<int64_t>(rng() % 61) - 30);
    ExpectSameAsReference(stream, size, width, rng,
                          "trial " + std::to_string(trial) + " size " + std::to_string(size) + " width " +
                              std::to_string(width));
  }
}

}  // namespace
}  // namespace kolvo
