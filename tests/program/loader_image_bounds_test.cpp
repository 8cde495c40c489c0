// A stored icon, picture or sprite image that declares more pixels than its
// stream could ever expand to is a damaged record: the section's walk ends
// there, as for a record that runs past its section. Images that their data
// can fill load, however well they compress.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/container.h"
#include "base/language.h"
#include "base/memory_manager.h"
#include "program/compiler.h"
#include "program/loader.h"
#include "tests/program/loaded_container.h"
#include "tests/program/test_container_writer.h"
#include "values/empty_values.h"
#include "values/image_codec.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using test::Compressed;
using test::TestContainer;
using test::TestSection;

// The best case of the coder: one colour throughout.
std::vector<uint8_t> Uniform(int64_t width, int64_t height) {
  return Compressed(std::vector<uint8_t>(size_t(width * height), 7), width);
}

// A stream that makes the most of every bit: one literal, then long runs
// only. Laid out as the coder writes it: each 16-bit flag word, then the
// literals of its codes.
std::vector<uint8_t> LongRuns(int runs, int64_t* pixels) {
  std::vector<int> bits = {0};
  for (int k = 0; k < runs; ++k) {
    for (int b : {1, 0, 1, 0, 0, 0}) bits.push_back(b);
  }
  std::vector<uint8_t> stream;
  for (size_t word = 0; word * 16 < bits.size(); ++word) {
    uint16_t value = 0;
    for (size_t i = 0; i < 16 && word * 16 + i < bits.size(); ++i) {
      value = static_cast<uint16_t>(value | bits[word * 16 + i] << i);
    }
    stream.push_back(uint8_t(value));
    stream.push_back(uint8_t(value >> 8));
    if (word == 0) stream.push_back(9);  // the literal
  }
  *pixels = 1 + int64_t{22} * runs;
  return stream;
}

TEST(ImageStreamBoundTest, TheMostExpandingStreamStaysInsideTheBound) {
  for (int runs : {1, 2, 5, 100, 4000}) {
    SCOPED_TRACE(runs);
    int64_t pixels = 0;
    const std::vector<uint8_t> stream = LongRuns(runs, &pixels);
    std::vector<uint8_t> out(static_cast<size_t>(pixels));
    ASSERT_TRUE(Expand(out.data(), pixels, stream.data(), int64_t(stream.size()), pixels));
    EXPECT_EQ(out.back(), 9);
    EXPECT_TRUE(StreamCanFill(pixels, stream.size()));
  }
  // The edges of the rule itself.
  EXPECT_TRUE(StreamCanFill(22, 0));
  EXPECT_FALSE(StreamCanFill(23, 0));
  EXPECT_TRUE(StreamCanFill(30 * 100 + 22, 100));
  EXPECT_FALSE(StreamCanFill(30 * 100 + 23, 100));
  EXPECT_TRUE(StreamCanFill(INT64_MAX, UINT64_MAX));
}

class LoaderImageBoundsTest : public test::LoadedContainerTest {};

enum class Kind { kIcon, kPicture, kSprite };

struct BoundCase {
  const char* name;
  Kind kind;
  uint32_t width, height;  // ignored for icons
  int cut_to;              // bytes of the stream kept, -1: all of it
  bool loads;
};

// One record of `kind`, its image `width` x `height`.
void WriteRecord(TestSection& section, Kind kind, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& stream) {
  if (kind == Kind::kPicture) section.U32(width).U32(height);
  if (kind == Kind::kSprite) {
    section.U32(1).U32(1).U32(0).U16(uint16_t(width)).U16(uint16_t(height));
    section.U32(0).U32(0).F64(0);
  }
  section.Counted(stream);
  ++section.count;
}

TEST_F(LoaderImageBoundsTest, AnImageItsStreamCannotFillEndsTheSection) {
  const BoundCase cases[] = {
      {"icon, uniform", Kind::kIcon, 32, 32, -1, true},
      {"icon, 34 bytes", Kind::kIcon, 32, 32, 34, true},
      {"icon, 33 bytes", Kind::kIcon, 32, 32, 33, false},
      {"picture, uniform 4096 x 256", Kind::kPicture, 4096, 256, -1, true},
      {"picture, 40 bytes for 1222 pixels", Kind::kPicture, 1222, 1, 40, true},
      {"picture, 40 bytes for 1223 pixels", Kind::kPicture, 1223, 1, 40, false},
      {"picture, 33554464 x 16", Kind::kPicture, 33554464, 16, 4000, false},
      {"picture, sides below 1 count as 1", Kind::kPicture, 0, uint32_t(-5), 0, true},
      {"sprite, uniform 640 x 480", Kind::kSprite, 640, 480, -1, true},
      {"sprite, 65535 x 65535", Kind::kSprite, 65535, 65535, 2000, false},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t w = std::max<int64_t>(int32_t(c.width), 1);
    const int64_t h = std::max<int64_t>(int32_t(c.height), 1);
    std::vector<uint8_t> stream = Uniform(c.kind == Kind::kIcon ? 32 : std::min<int64_t>(w, 4096),
                                          c.kind == Kind::kIcon ? 32 : std::min<int64_t>(h, 480));
    if (c.cut_to >= 0) stream.resize(size_t(c.cut_to), 0);
    const int section = c.kind == Kind::kIcon      ? kSectionPicture
                        : c.kind == Kind::kPicture ? kSectionBackground
                                                   : kSectionSprite;
    TestContainer container;
    WriteRecord(container[section], c.kind, c.width, c.height, stream);
    // A sound record behind it, reached only when the first one loads.
    WriteRecord(container[section], c.kind, 2, 2, Uniform(c.kind == Kind::kIcon ? 32 : 2,
                                                          c.kind == Kind::kIcon ? 32 : 2));
    Load(container);
    switch (c.kind) {
      case Kind::kIcon:
        // Without a sound icon the stack gets its one fresh icon.
        EXPECT_EQ(Stacks.icons.length(), c.loads ? 2 : 1);
        break;
      case Kind::kPicture:
        ASSERT_EQ(Stacks.pictures.length(), c.loads ? 2 : 0);
        if (c.loads) {
          EXPECT_EQ(Stacks.pictures.Get(0).pixel_count(), w * h);
          if (c.cut_to < 0) {
            EXPECT_EQ(Stacks.pictures.Get(0).Pixels()[w * h - 1], 7);
          }
        }
        break;
      case Kind::kSprite:
        // The two predefined sprites are there either way; only a sound
        // record gives the first its picture.
        ASSERT_EQ(Stacks.sprites.length(), 2);
        EXPECT_EQ(Stacks.sprites.Get(0).value.body() == SpriteTraits::Empty(), !c.loads);
        if (c.loads) {
          EXPECT_EQ(Stacks.sprites.Get(0).value.Picture(0, 0).pixel_count(), w * h);
        }
        break;
    }
  }
}

}  // namespace
}  // namespace kolvo
