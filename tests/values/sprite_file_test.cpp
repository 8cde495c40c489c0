/*
 * Checks that sprites survive saving and loading, that the saved bytes follow a fixed layout, and
 * that damaged or foreign files are either refused whole or read as far as they go. Two sources of
 * files keep the saver and loader from merely agreeing with each other: Save runs SaveSprite,
 * while FileFields::Build writes the bytes field by field, so single fields can be spoilt. A
 * refused load must leave both the target sprite's body and the stream position as they were. The
 * memory and disk streams that carry the files have tests of their own.
 */
#include "values/sprite_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "values/palette.h"
#include "tests/support/value_environments.h"
#include "values/byte_stream.h"
#include "values/image_codec.h"

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Each byte is widened to uint32_t before the shift; otherwise it would be promoted to int, where
// shifting 0x80 or more by 24 runs into the sign bit.
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A sprite file put together field by field, independently of SaveSprite.
struct FileFields {
  // The defaults describe a valid raw sprite with a single 1 x 1 picture, so a test sets only the
  // fields it is about. The data is not derived from the size; the test has to supply width *
  // height bytes for each picture.
  char magic[4] = {'K', 'S', 'P', 'R'};
  int32_t phases = 1, directions = 1, rest_phases = 1;
  uint16_t width = 1, height = 1;
  int32_t delay = 55, level = 1000;
  double steps = 8.0;
  int16_t entries = 224;
  int16_t compression = 0;
  std::vector<RgbQuad> palette;  // empty: StdPalette's first `entries`
  Bytes data;                    // raw pixels, or the stream when compressed

  // The fixed fields take 40 bytes and 224 palette entries another 896, so raw pixels start at
  // 936. A compressed file has its 4-byte count there and the stream at 940. Other tests use these
  // offsets as plain numbers.
  Bytes Build() const {
    Bytes b(magic, magic + 4);
    Put32(b, static_cast<uint32_t>(phases));
    Put32(b, static_cast<uint32_t>(directions));
    Put32(b, static_cast<uint32_t>(rest_phases));
    Put16(b, width);
    Put16(b, height);
    Put32(b, static_cast<uint32_t>(delay));
    Put32(b, static_cast<uint32_t>(level));
    // The double's bit pattern is copied into an integer and written low byte first, so the file
    // does not depend on the byte order of the machine.
    uint64_t bits;
    std::memcpy(&bits, &steps, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    Put16(b, static_cast<uint16_t>(entries));
    Put16(b, static_cast<uint16_t>(compression));
    // A negative count still goes into the header above but yields no palette bytes.
    for (int i = 0; i < std::max<int>(entries, 0); ++i) {
      // A refused entry count (257) still gets its bytes.
      const RgbQuad q = !palette.empty() ? palette.at(i) : i < 256 ? StdPalette.colours[i] : RgbQuad{};
      b.insert(b.end(), {q.blue, q.green, q.red, q.reserved});
    }
    // Only the compressed form carries a byte count; raw pixels follow the palette directly.
    if (compression == 1) Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
  }
};

Bytes Save(const SpriteValue& sprite) {
  MemoryByteStream out;
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed save is recorded
  // and whatever was written is still returned.
  EXPECT_TRUE(SaveSprite(sprite, out));
  return Bytes(out.data(), out.data() + out.Size());
}

// All pixels of a sprite in index order.
Bytes AllPixels(const SpriteValue& sprite) {
  Bytes all;
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    const PictureValue& p = sprite.PictureAt(i);
    all.insert(all.end(), p.Pixels(), p.Pixels() + p.pixel_count());
  }
  return all;
}

// Pixels with runs, copies of the row above and noise, so that every code
// of the compressor occurs.
SpriteValue RandomSprite(std::mt19937& rng) {
  // Both ends are included. The generator is shared by reference, so successive sprites from one
  // rng differ, while a fixed seed repeats the run with the same standard library.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int phases = pick(1, 6), directions = pick(1, 4);
  const int w = pick(1, 40), h = pick(1, 30);
  SpriteValue sprite(phases, directions);
  SpriteBody& body = sprite.MutableBody();
  // Limited by the phases drawn above, because a file with more resting phases than phases is
  // refused on loading.
  body.rest_phases = pick(1, phases);
  body.delay = pick(0, 3600000);
  body.level = pick(-5000, 5000);
  body.steps = pick(0, 64) / 4.0;
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    PictureValue& picture = sprite.MutablePictureAt(i);
    picture.CreateWithSize(w, h);
    uint8_t* px = picture.MutablePixels();
    for (int p = 0; p < w * h; ++p) {
      // Rolls 0 to 4 repeat the left neighbour, 5 and 6 the pixel above, and 7 to 9 draw a new
      // value. Where the neighbour does not exist, as in the first row, the roll falls through to
      // a new value.
      const int roll = pick(0, 9);
      if (p > 0 && roll < 5) {
        px[p] = px[p - 1];
      } else if (p >= w && roll < 7) {
        px[p] = px[p - w];
      } else {
        px[p] = static_cast<uint8_t>(pick(0, 223));
      }
    }
  }
  return sprite;
}

// Passed to FromTranslatedBytes so that bytes are stored unchanged. The static table is refilled
// with the same values on each call.
const uint8_t* IdentityTable() {
  static uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  return table;
}

void ExpectSameSprite(const SpriteValue& got, const SpriteValue& want) {
  EXPECT_EQ(got.phases(), want.phases());
  EXPECT_EQ(got.directions(), want.directions());
  EXPECT_EQ(got.rest_phases(), want.rest_phases());
  EXPECT_EQ(got.delay(), want.delay());
  EXPECT_EQ(got.level(), want.level());
  EXPECT_EQ(got.steps(), want.steps());
  // Fatal, so that the loop does not index pictures that only one sprite has. It leaves this
  // helper, not the calling test.
  ASSERT_EQ(got.picture_count(), want.picture_count());
  for (int64_t i = 0; i < got.picture_count(); ++i) {
    EXPECT_EQ(got.PictureAt(i).width(), want.PictureAt(i).width());
    EXPECT_EQ(got.PictureAt(i).height(), want.PictureAt(i).height());
  }
  EXPECT_EQ(AllPixels(got), AllPixels(want));
}

TEST(SpriteFile, SaveThenLoadGivesTheSameSpriteForRandomSprites) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const SpriteValue original = RandomSprite(rng);
    const Bytes file = Save(original);
    MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
    SpriteValue loaded;
    ASSERT_TRUE(LoadSprite(loaded, in));
    // The loader must consume the file to its last byte, neither stopping short of the stream's
    // end nor running past it.
    EXPECT_EQ(in.Position(), static_cast<int64_t>(file.size()));
    ExpectSameSprite(loaded, original);
  }
}

TEST(SpriteFile, SavedBytesFollowTheFileLayout) {
  std::mt19937 rng(7);
  const SpriteValue sprite = RandomSprite(rng);
  const Bytes file = Save(sprite);
  const int32_t w = sprite.PictureAt(0).width(), h = sprite.PictureAt(0).height();
  // 40 header bytes, 224 palette entries of 4 bytes and a 4-byte count make 940, the offset where
  // the stream starts.
  ASSERT_GE(file.size(), 940u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KSPR");
  EXPECT_EQ(Get32(file, 4), static_cast<uint32_t>(sprite.phases()));
  EXPECT_EQ(Get32(file, 8), static_cast<uint32_t>(sprite.directions()));
  EXPECT_EQ(Get32(file, 12), static_cast<uint32_t>(sprite.rest_phases()));
  EXPECT_EQ(Get16(file, 16), w);
  EXPECT_EQ(Get16(file, 18), h);
  EXPECT_EQ(Get32(file, 20), static_cast<uint32_t>(sprite.delay()));
  EXPECT_EQ(Get32(file, 24), static_cast<uint32_t>(sprite.level()));
  double steps;
  std::memcpy(&steps, file.data() + 28, 8);
  EXPECT_EQ(steps, sprite.steps());
  EXPECT_EQ(Get16(file, 36), 224);
  EXPECT_EQ(Get16(file, 38), 1);
  for (int i = 0; i < 224; ++i) {
    EXPECT_EQ(file[40 + 4 * i], StdPalette.colours[i].blue) << i;
    EXPECT_EQ(file[41 + 4 * i], StdPalette.colours[i].green) << i;
    EXPECT_EQ(file[42 + 4 * i], StdPalette.colours[i].red) << i;
    EXPECT_EQ(file[43 + 4 * i], 0) << i;
  }
  const uint32_t count = Get32(file, 936);
  EXPECT_EQ(count, file.size() - 940);
  const Bytes pixels = AllPixels(sprite);
  // The pixels of all pictures form one stream, so a single buffer and a single Expand call cover
  // them.
  Bytes expanded(pixels.size());
  EXPECT_TRUE(Expand(expanded.data(), static_cast<int64_t>(expanded.size()), file.data() + 940,
                     count, w));
  EXPECT_EQ(expanded, pixels);
}

class SpriteFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes that run side by side out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("kolvo_sprite_file_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(SpriteFileOnDisk, SpritesGoThroughRealFilesOneAfterAnother) {
  std::mt19937 rng(99);
  const SpriteValue first = RandomSprite(rng);
  const SpriteValue second = RandomSprite(rng);
  const std::string path = Path("two.spr");
  {
    // The inner scope ends the writing stream before the file is opened again, so the comparisons
    // below see the finished file.
    FileByteStream out(path.c_str(), FileByteStream::Mode::kCreate);
    ASSERT_TRUE(out.is_open());
    ASSERT_TRUE(SaveSprite(first, out));
    ASSERT_TRUE(SaveSprite(second, out));
  }
  std::ifstream raw(path, std::ios::binary);
  const Bytes on_disk((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  const Bytes expected_first = Save(first);
  ASSERT_GT(on_disk.size(), expected_first.size());
  EXPECT_TRUE(std::equal(expected_first.begin(), expected_first.end(), on_disk.begin()));

  FileByteStream in(path.c_str(), FileByteStream::Mode::kRead);
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(in.Size(), static_cast<int64_t>(on_disk.size()));
  SpriteValue a, b, c;
  ASSERT_TRUE(LoadSprite(a, in));
  // Stopping exactly behind the first sprite is what lets the next LoadSprite find its magic.
  EXPECT_EQ(in.Position(), static_cast<int64_t>(expected_first.size()));
  ASSERT_TRUE(LoadSprite(b, in));
  ExpectSameSprite(a, first);
  ExpectSameSprite(b, second);
  // At the end of the file: refused, position kept, sprite unchanged.
  const int64_t end = in.Position();
  EXPECT_FALSE(LoadSprite(c, in));
  EXPECT_EQ(in.Position(), end);
  EXPECT_EQ(c.body(), SpriteTraits::Empty());
}

TEST_F(SpriteFileOnDisk, FileStreamReadsWritesAndSeeks) {
  const std::string path = Path("stream.bin");
  FileByteStream missing(Path("no_such_dir/x").c_str(), FileByteStream::Mode::kRead);
  EXPECT_FALSE(missing.is_open());
  uint8_t byte = 0;
  EXPECT_EQ(missing.Read(&byte, 1), 0);
  EXPECT_EQ(missing.Size(), -1);

  FileByteStream file(path.c_str(), FileByteStream::Mode::kCreate);
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(file.Write("abcdef", 6), 6);
  EXPECT_TRUE(file.Seek(2));
  EXPECT_EQ(file.Write("XY", 2), 2);
  char got[8] = {};
  // The write at 2 and 3 leaves the position at 4, and the read follows without a Seek by the
  // caller, so 2 of the 8 bytes asked for are left.
  EXPECT_EQ(file.Read(got, 8), 2);  // "ef" after the write
  EXPECT_EQ(std::string(got, 2), "ef");
  EXPECT_TRUE(file.Seek(0));
  EXPECT_EQ(file.Read(got, 8), 6);
  EXPECT_EQ(std::string(got, 6), "abXYef");
  // A refused Seek must leave the position where the last read ended.
  EXPECT_FALSE(file.Seek(-1));
  EXPECT_EQ(file.Position(), 6);
  EXPECT_EQ(file.Size(), 6);
}

TEST(MemoryByteStream, GrowsZeroFillsGapsAndViewsAreReadOnly) {
  MemoryByteStream out;
  EXPECT_EQ(out.Write("ab", 2), 2);
  // Seeking past the end is allowed; the write at 5 then grows the data to 6 bytes, with zeros at
  // 2 to 4.
  EXPECT_TRUE(out.Seek(5));
  EXPECT_EQ(out.Write("c", 1), 1);
  EXPECT_EQ(out.Size(), 6);
  EXPECT_EQ(Bytes(out.data(), out.data() + 6), (Bytes{'a', 'b', 0, 0, 0, 'c'}));
  Bytes big(10000, 7);
  EXPECT_EQ(out.Write(big.data(), 10000), 10000);
  EXPECT_EQ(out.Size(), 10006);
  EXPECT_EQ(out.data()[10005], 7);

  const Bytes source{1, 2, 3};
  // Over existing bytes the stream is a view that accepts no writes. From position 1 only 2 of the
  // 5 bytes asked for are left, and at position 9 a read gives 0. Only a negative position is
  // refused by Seek.
  MemoryByteStream view(source.data(), 3);
  EXPECT_EQ(view.Write("x", 1), 0);
  uint8_t got[5] = {};
  EXPECT_TRUE(view.Seek(1));
  EXPECT_EQ(view.Read(got, 5), 2);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 3);
  EXPECT_TRUE(view.Seek(9));
  EXPECT_EQ(view.Read(got, 1), 0);
  EXPECT_FALSE(view.Seek(-2));
}

TEST(SpriteFile, PicturesOfAnotherSizeAreWrittenWithTheFirstPicturesSize) {
  SpriteValue sprite(3, 1);
  const uint8_t first[6] = {10, 11, 12, 13, 14, 15};  // 3 x 2
  sprite.MutablePictureAt(0).FromTranslatedBytes(3, 2, first, IdentityTable());
  // The rows are 20 21, 22 23 and 24 25. In a 3 x 2 frame the missing third column is filled with
  // 0 and the third row is lost.
  const uint8_t narrow[6] = {20, 21, 22, 23, 24, 25};  // 2 x 3
  sprite.MutablePictureAt(1).FromTranslatedBytes(2, 3, narrow, IdentityTable());
  // Column 3 (33 and 37) is cut off, so the pixels have to be taken row by row rather than as one
  // run of 6 bytes.
  const uint8_t wide[8] = {30, 31, 32, 33, 34, 35, 36, 37};  // 4 x 2
  sprite.MutablePictureAt(2).FromTranslatedBytes(4, 2, wide, IdentityTable());

  const Bytes file = Save(sprite);
  MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
  SpriteValue loaded;
  ASSERT_TRUE(LoadSprite(loaded, in));
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.PictureAt(i).width(), 3);
    EXPECT_EQ(loaded.PictureAt(i).height(), 2);
  }
  EXPECT_EQ(AllPixels(loaded), (Bytes{10, 11, 12, 13, 14, 15,  //
                                      20, 21, 0, 22, 23, 0,    //
                                      30, 31, 32, 34, 35, 36}));
}

TEST(SpriteFile, EachHeaderCheckRefusesAndLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    void (*spoil)(FileFields&);
  };
  // The untouched first case proves that the base file loads, so a refusal comes from the spoilt
  // field. Some cases set two fields to aim at one limit: 1025 resting phases out of 1100 are
  // still fewer than the phases, and 2048 phases with 1023 resting leave 1025 walking, one too
  // many.
  const Case cases[] = {
      {"nothing spoilt: accepted", [](FileFields&) {}},
      {"magic", [](FileFields& f) { f.magic[3] = 'Q'; }},
      {"phases 0", [](FileFields& f) { f.phases = 0; }},
      {"phases 2049", [](FileFields& f) { f.phases = 2049; f.rest_phases = 1025; }},
      {"phases negative", [](FileFields& f) { f.phases = -1; }},
      {"directions 0", [](FileFields& f) { f.directions = 0; }},
      {"directions 1025", [](FileFields& f) { f.directions = 1025; }},
      {"rest phases 0", [](FileFields& f) { f.rest_phases = 0; }},
      {"rest phases above phases", [](FileFields& f) { f.phases = 2; f.rest_phases = 3; }},
      {"rest phases 1025", [](FileFields& f) { f.phases = 1100; f.rest_phases = 1025; }},
      {"more than 1024 walking phases", [](FileFields& f) { f.phases = 2048; f.rest_phases = 1023; }},
      {"width 0", [](FileFields& f) { f.width = 0; }},
      {"width 32769", [](FileFields& f) { f.width = 32769; }},
      {"height 0", [](FileFields& f) { f.height = 0; }},
      {"height 65535", [](FileFields& f) { f.height = 65535; }},
      {"delay -1", [](FileFields& f) { f.delay = -1; }},
      {"delay 3600001", [](FileFields& f) { f.delay = 3600001; }},
      {"steps negative", [](FileFields& f) { f.steps = -0.25; }},
      {"steps above 1000000", [](FileFields& f) { f.steps = 1000000.5; }},
      {"steps not a number", [](FileFields& f) { f.steps = std::nan(""); }},
      {"steps infinite", [](FileFields& f) { f.steps = std::numeric_limits<double>::infinity(); }},
      {"palette entries 9", [](FileFields& f) { f.entries = 9; }},
      {"palette entries 257", [](FileFields& f) { f.entries = 257; }},
      {"palette entries negative", [](FileFields& f) { f.entries = -224; }},
      {"compression 2", [](FileFields& f) { f.compression = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFields fields;
    fields.data = {50};
    c.spoil(fields);
    // The leading bytes make a difference visible: a loader that went back to 0 after refusing,
    // instead of to where it began, would fail the check below.
    Bytes file = {0xAA, 0xBB, 0xCC};  // the sprite starts at offset 3
    const Bytes sprite_bytes = fields.Build();
    file.insert(file.end(), sprite_bytes.begin(), sprite_bytes.end());
    MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
    ASSERT_TRUE(in.Seek(3));
    // A target that is not empty: after a refusal it must still hold the very same body, not an
    // equal or cleared one.
    SpriteValue sprite(2, 2);
    const SpriteBody* before = sprite.body();
    if (&c == &cases[0]) {
      ASSERT_TRUE(LoadSprite(sprite, in));
      EXPECT_EQ(AllPixels(sprite), Bytes{50});
      continue;
    }
    EXPECT_FALSE(LoadSprite(sprite, in));
    EXPECT_EQ(sprite.body(), before);
    EXPECT_EQ(sprite.phases(), 2);
    EXPECT_EQ(in.Position(), 3);
  }
}

TEST(SpriteFile, HeadersAtTheLimitsAreAccepted) {
  struct Case {
    const char* what;
    void (*adjust)(FileFields&);
  };
  const Case cases[] = {
      {"2048 phases, 1024 of them resting", [](FileFields& f) { f.phases = 2048; f.rest_phases = 1024; }},
      {"1024 directions", [](FileFields& f) { f.directions = 1024; }},
      {"1024 rest phases of 1024", [](FileFields& f) { f.phases = 1024; f.rest_phases = 1024; }},
      {"width 32768", [](FileFields& f) { f.width = 32768; }},
      {"height 32768", [](FileFields& f) { f.height = 32768; }},
      {"delay 0", [](FileFields& f) { f.delay = 0; }},
      {"delay 3600000", [](FileFields& f) { f.delay = 3600000; }},
      {"steps 0", [](FileFields& f) { f.steps = 0.0; }},
      {"steps 1000000", [](FileFields& f) { f.steps = 1000000.0; }},
      {"level negative", [](FileFields& f) { f.level = -77; }},
      {"palette entries 10", [](FileFields& f) { f.entries = 10; }},
      {"palette entries 256", [](FileFields& f) { f.entries = 256; }},
      {"compression negative means raw", [](FileFields& f) { f.compression = -3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFields fields;
    c.adjust(fields);
    // The first factor is widened, so the whole product is computed in 64 bits.
    const int64_t total = int64_t{fields.phases} * fields.directions * fields.width * fields.height;
    fields.data.assign(static_cast<size_t>(total), 0);
    // Values 2 to 201 leave out 0 and 1, the transparent and shadow entries.
    for (int64_t i = 0; i < total; ++i) fields.data[i] = static_cast<uint8_t>(2 + i % 200);
    if (fields.entries < 202) {
      // Folds the values into the entries the file has, since a pixel beyond the palette would not
      // come back unchanged. With 10 entries they become 2 to 9; 201 turns into 2 + 201 % 8 = 3.
      for (auto& b : fields.data) b = static_cast<uint8_t>(2 + b % (fields.entries - 2));
    }
    std::vector<RgbQuad> palette(StdPalette.colours, StdPalette.colours + 256);
    // The file's colours equal the standard ones at each index, so loading has to give back the
    // pixels as they were.
    fields.palette = palette;
    const Bytes file = fields.Build();
    MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
    SpriteValue sprite;
    ASSERT_TRUE(LoadSprite(sprite, in));
    EXPECT_EQ(in.Position(), static_cast<int64_t>(file.size()));
    EXPECT_EQ(sprite.phases(), fields.phases);
    EXPECT_EQ(sprite.directions(), fields.directions);
    EXPECT_EQ(sprite.rest_phases(), fields.rest_phases);
    EXPECT_EQ(sprite.delay(), fields.delay);
    EXPECT_EQ(sprite.level(), fields.level);
    EXPECT_EQ(sprite.steps(), fields.steps);
    EXPECT_EQ(sprite.PictureAt(0).width(), fields.width);
    EXPECT_EQ(sprite.PictureAt(0).height(), fields.height);
    EXPECT_EQ(AllPixels(sprite), fields.data);
  }
}

TEST(SpriteFile, ForeignPaletteIsTranslatedKeepingTransparentAndShadow) {
  auto quad = [](uint8_t r, uint8_t g, uint8_t b) { return RgbQuad{b, g, r, 0}; };
  const RgbQuad std0 = StdPalette.colours[0], std1 = StdPalette.colours[1];
  struct Case {
    const char* what;
    int16_t entries;
    // Pixel i of the file uses entry i; `want` is what each becomes.
    std::vector<RgbQuad> palette;
    Bytes pixels;
    Bytes want;
  };
  // Apart from entry 0, translation goes by colour: white becomes 212, black 223, red 2, and the
  // exact marker colours in entries 4 and 5 become 1 and 0. Pixels 16, 200 and 255 lie beyond the
  // 16 entries and become 223, the same as black.
  const std::vector<RgbQuad> sixteen = {
      quad(255, 0, 0),      // entry 0: whatever its colour, transparent
      quad(255, 255, 255),  // entry 1: white, kept (fewer than 224 entries)
      quad(0, 0, 255),      // pure blue
      quad(0, 0, 0),        // black
      std1,                 // the shadow marker's exact colour
      std0,                 // the transparent marker's exact colour
      quad(0, 255, 0),      // pure green: hue 13's brightest shade
      quad(255, 0, 0),      // pure red
      quad(3, 2, 1), quad(0, 0, 0), quad(0, 0, 0), quad(0, 0, 0),
      quad(0, 0, 0), quad(0, 0, 0), quad(0, 0, 0), quad(0, 0, 0)};
  // With 224 entries, entry 1 is the shadow despite its colour: white gives 1 there, but 212 in
  // entry 223 and in the 16-entry file. Pixels 224 and 255 are again beyond the palette.
  std::vector<RgbQuad> full(224, quad(0, 0, 0));
  full[0] = quad(1, 2, 3);
  full[1] = quad(255, 255, 255);  // replaced by the shadow marker
  full[2] = quad(255, 0, 0);
  full[223] = quad(255, 255, 255);
  const Case cases[] = {
      {"16 entries", 16, sixteen,
       Bytes{0, 1, 2, 3, 4, 5, 6, 7, 16, 200, 255},
       Bytes{0, 212, 134, 223, 1, 0, 80, 2, 223, 223, 223}},
      {"224 entries", 224, full,
       Bytes{0, 1, 2, 223, 224, 255},
       Bytes{0, 1, 2, 212, 223, 223}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFields fields;
    fields.entries = c.entries;
    fields.palette = c.palette;
    fields.width = static_cast<uint16_t>(c.pixels.size());
    fields.data = c.pixels;
    const Bytes file = fields.Build();
    MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
    SpriteValue sprite;
    ASSERT_TRUE(LoadSprite(sprite, in));
    EXPECT_EQ(AllPixels(sprite), c.want);
  }
}

// Returns the length of the longest prefix of `got` equal to `want` when all
// bytes after it are 0, or -1 when `got` is not of that form.
int64_t SoundPrefix(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size()) return -1;
  // For a wanted 5 6 7, a result of 5 6 0 gives 2 and 5 0 7 gives -1. The wanted bytes should hold
  // no zeros, or a zero left by truncation would count as a match.
  size_t n = 0;
  while (n < got.size() && got[n] == want[n]) ++n;
  for (size_t i = n; i < got.size(); ++i) {
    if (got[i] != 0) return -1;
  }
  return static_cast<int64_t>(n);
}

TEST(SpriteFile, TruncatedFilesAreRefusedOrReadAsFarAsTheyAreSound) {
  std::mt19937 rng(5);
  SpriteValue original(2, 2);
  for (int64_t i = 0; i < 4; ++i) {
    PictureValue& p = original.MutablePictureAt(i);
    p.CreateWithSize(9, 7);
    uint8_t* px = p.MutablePixels();
    for (int k = 0; k < 63; ++k) px[k] = static_cast<uint8_t>(2 + rng() % 222);  // never 0
  }
  const Bytes pixels = AllPixels(original);

  struct Kind {
    const char* what;
    Bytes file;
    size_t data_start;
  };
  FileFields raw;
  raw.phases = 2;
  raw.directions = 2;
  raw.width = 9;
  raw.height = 7;
  raw.data = pixels;
  const Kind kinds[] = {{"compressed", Save(original), 940}, {"raw", raw.Build(), 936}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    int64_t last_prefix = 0;
    // Runs from an empty file to the whole one, so the cut falls once at each byte boundary.
    for (size_t cut = 0; cut <= kind.file.size(); ++cut) {
      SCOPED_TRACE(cut);
      MemoryByteStream in(kind.file.data(), static_cast<int64_t>(cut));
      SpriteValue sprite;
      const bool loaded = LoadSprite(sprite, in);
      // Refused: header, palette or byte count incomplete, or too few data
      // bytes left to hold the pixels even at the codec's best ratio
      // (22 bytes for 6 bits).
      const bool could_hold =
          cut >= kind.data_start &&
          static_cast<int64_t>(pixels.size()) <= 30 * static_cast<int64_t>(cut - kind.data_start) + 22;
      // The four 9 x 7 pictures have 252 pixels. With 8 data bytes the limit is 30 * 8 + 22 = 262,
      // with 7 it is 232, so 8 are the fewest that load. The same limit holds for the raw file,
      // which then has 8 pixels and 244 zeros.
      if (!could_hold) {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(in.Position(), 0);
        EXPECT_EQ(sprite.body(), SpriteTraits::Empty());
        continue;
      }
      ASSERT_TRUE(loaded);
      const int64_t prefix = SoundPrefix(AllPixels(sprite), pixels);
      // One more byte may not lose pixels that a shorter file gave. The -1 of SoundPrefix fails
      // here too, as the last prefix starts at 0.
      ASSERT_GE(prefix, last_prefix) << "decoded prefix shrank or garbage followed it";
      last_prefix = prefix;
    }
    EXPECT_EQ(last_prefix, static_cast<int64_t>(pixels.size()));
  }
}

TEST(SpriteFile, ACountThatPromisesMoreThanTheFileHoldsIsReadAsFarAsItGoes) {
  SpriteValue original(1, 1);
  original.MutablePictureAt(0).CreateWithSize(4, 4);
  std::memset(original.MutablePictureAt(0).MutablePixels(), 90, 16);
  Bytes file = Save(original);
  // Offsets 936 to 939 hold the count, low byte first, which now reads 0x7FFFFFFF. The stream
  // behind it is intact, so all 16 pixels are still expected.
  file[936] = 0xFF;  // count 0x7FFFFF.. far beyond the file
  file[937] = 0xFF;
  file[938] = 0xFF;
  file[939] = 0x7F;
  MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
  SpriteValue sprite;
  ASSERT_TRUE(LoadSprite(sprite, in));
  EXPECT_EQ(AllPixels(sprite), Bytes(16, 90));
  // The position ends at the real end of the data, not at the one the count promises.
  EXPECT_EQ(in.Position(), static_cast<int64_t>(file.size()));
}

TEST(SpriteFile, MorePixelsThanTheRemainingBytesCouldHoldIsRefused) {
  struct Case {
    const char* what;
    int16_t compression;
    int32_t phases;
    uint16_t width, height;
    size_t data_bytes;
  };
  // The sizes keep to the header limits, so it is the relation of pixels to remaining bytes that
  // refuses them: 6 bytes allow 30 * 6 + 22 = 202 pixels against 2^31, 10 bytes 322 against 2^30,
  // and an empty stream 22 against 10000.
  const Case cases[] = {
      {"compressed, 2 x 32768 x 32768 from a few bytes", 1, 2, 32768, 32768, 6},
      {"raw, 32768 x 32768 from a few bytes", 0, 1, 32768, 32768, 10},
      {"compressed, empty stream", 1, 1, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFields fields;
    fields.compression = c.compression;
    fields.phases = c.phases;
    fields.width = c.width;
    fields.height = c.height;
    fields.data.assign(c.data_bytes, 0);
    const Bytes file = fields.Build();
    MemoryByteStream in(file.data(), static_cast<int64_t>(file.size()));
    SpriteValue sprite;
    EXPECT_FALSE(LoadSprite(sprite, in));
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(sprite.body(), SpriteTraits::Empty());
  }
}

}  // namespace
}  // namespace kolvo
