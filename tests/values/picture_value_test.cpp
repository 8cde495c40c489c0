/*
 * Checks that picture handles share one body until one of them writes, and that each way of
 * filling a picture gives the expected size, pixels and transparency state. StoredForm packs
 * pixels in the loader's layout, so a body can start out compressed and expand when its pixels are
 * first needed. A typical test keeps a second handle on the old body, changes the first, then
 * compares both through PixelsOf, body() and refs. The transparency state belongs to the body: a
 * scan sets it, a write resets it.
 */
#include "values/picture_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/picture_pixels.h"
#include "tests/support/value_environments.h"
#include "values/icon_value.h"
#include "values/image_codec.h"
#include "values/map_value.h"

namespace kolvo {
namespace {

// The namespace-scope initializer runs before RUN_ALL_TESTS, which then sets the environment up
// ahead of the first test. GoogleTest takes ownership of the object, so it must not be deleted
// here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using test::MakePicture;
using test::PixelsOf;

// The stored form of the loader: 32-bit little-endian count, then the stream.
std::vector<uint8_t> StoredForm(const std::vector<uint8_t>& pixels, int32_t width) {
  const int64_t size = static_cast<int64_t>(pixels.size());
  // Compress writes straight into this buffer, so it is sized for the longest possible stream. The
  // 4 bytes in front stay free for the count, which is known only afterwards.
  std::vector<uint8_t> stored(4 + CompressBound(size));
  const int64_t n = Compress(stored.data() + 4, pixels.data(), size, width);
  // Low byte first: a stream of 300 bytes (0x12C) gets the count 2C 01 00 00.
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(n >> (8 * i));
  // Cutting the unused tail lets two stored forms of equal pixels be compared byte for byte.
  stored.resize(4 + n);
  return stored;
}

TEST(PictureValueTest, EmptyPictureIs32By32TransparentAndShared) {
  PictureValue a;
  PictureValue b;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(a.SameBody(b));
  EXPECT_EQ(a.width(), 32);
  EXPECT_EQ(a.height(), 32);
  EXPECT_EQ(a.state(), kTransparencyUnknown);
  EXPECT_EQ(PixelsOf(a), std::vector<uint8_t>(1024, 0));
  // Writing to one empty handle leaves the shared empty body alone.
  a.MutablePixels()[0] = 9;
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_EQ(PixelsOf(b), std::vector<uint8_t>(1024, 0));
}

TEST(PictureValueTest, CreateWithSizeCountsSidesBelowOneAsOne) {
  struct Case {
    int32_t w, h, want_w, want_h;
  };
  for (const Case& c : std::vector<Case>{{3, 4, 3, 4}, {0, 5, 1, 5}, {-7, -1, 1, 1}, {1, 0, 1, 1}}) {
    PictureValue p;
    // Shares the empty body with p, so a CreateWithSize that resized in place would show here as a
    // body that is no longer empty.
    const PictureValue other(p);
    p.CreateWithSize(c.w, c.h);
    EXPECT_EQ(p.width(), c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(p.height(), c.want_h) << c.w << "x" << c.h;
    EXPECT_EQ(p.state(), kTransparencyUnknown);
    EXPECT_EQ(p.body()->refs, 1);
    EXPECT_TRUE(other.IsEmpty());
  }
}

TEST(PictureValueTest, StaticCompressedBodyExpandsOnceForAllHandles) {
  std::vector<uint8_t> pixels(5 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 0 ? 7 : 30 + i);
  const std::vector<uint8_t> stored = StoredForm(pixels, 5);
  PictureBody* body = PictureValue::NewStaticCompressedBody(5, 3, stored.data());
  EXPECT_EQ(body->state, kPictureCompressed);
  {
    PictureValue a(body);
    PictureValue b(a);
    // A static body counts its handles on top of a fixed bias. Expansion gives it a pixel buffer
    // of its own and drops the bias, so the same two handles read as plain 2 further down.
    EXPECT_EQ(body->refs, kStaticBodyBias + 2);
    EXPECT_EQ(a.width(), 5);
    EXPECT_EQ(a.height(), 3);
    EXPECT_EQ(PixelsOf(b), pixels);
    // Expanded through b, seen by a; the bias is gone.
    EXPECT_EQ(a.state(), kTransparencyUnknown);
    EXPECT_EQ(body->refs, 2);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    EXPECT_NE(a.Pixels(), stored.data() + 4);
    // Copy on write: a gets its own copy, b keeps the expanded body.
    a.MutablePixels()[0] = 99;
    EXPECT_FALSE(a.SameBody(b));
    EXPECT_EQ(b.body(), body);
    EXPECT_EQ(body->refs, 1);
    EXPECT_EQ(PixelsOf(b), pixels);
    EXPECT_EQ(a.Pixels()[0], 99);
  }
  // The container bytes were never written.
  EXPECT_EQ(StoredForm(pixels, 5), stored);
}

TEST(PictureValueTest, MakeUniqueOfASharedCompressedBodyCopiesExpandedPixels) {
  const std::vector<uint8_t> pixels = {9, 9, 9, 4, 4, 4, 9, 9, 9, 4, 4, 5};
  const std::vector<uint8_t> stored = StoredForm(pixels, 4);
  PictureValue a(PictureValue::NewStaticCompressedBody(4, 3, stored.data()));
  PictureValue b(a);
  a.MakeUnique();
  EXPECT_FALSE(a.SameBody(b));
  EXPECT_EQ(a.body()->refs, 1);
  EXPECT_EQ(b.body()->refs, 1);
  // Only a asked for a copy, yet b's body is no longer compressed: the shared body itself is
  // expanded and a receives a copy of the result, so b need not expand again.
  EXPECT_EQ(b.state(), kTransparencyUnknown);
  EXPECT_EQ(PixelsOf(a), pixels);
  EXPECT_EQ(PixelsOf(b), pixels);
}

TEST(PictureValueTest, DamagedStoredFormReadsAsFarAsItIsSound) {
  // A negative byte count: nothing is read from the stream, pixels stay 0.
  const std::vector<uint8_t> stored = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  // The four FF bytes read as -1. The damage is not reported as a failure; the picture still has
  // its 3 x 2 = 6 pixels.
  PictureValue p(PictureValue::NewStaticCompressedBody(3, 2, stored.data()));
  EXPECT_EQ(PixelsOf(p), std::vector<uint8_t>(6, 0));
}

TEST(PictureValueTest, MakeUniqueKeepsTheStateOfTheCopiedBody) {
  PictureValue a = MakePicture(2, 2, {5, 6, 7, 8});
  a.set_state(kTransparencyNone);
  PictureValue b(a);
  b.MakeUnique();
  EXPECT_FALSE(a.SameBody(b));
  // The copy has the same pixels, so a known state stays valid. MutablePixels has to drop it
  // because its caller may write.
  EXPECT_EQ(b.state(), kTransparencyNone);
  EXPECT_EQ(PixelsOf(b), PixelsOf(a));
  // A sole body is left as it is.
  const PictureBody* before = b.body();
  b.MakeUnique();
  EXPECT_EQ(b.body(), before);
}

TEST(PictureValueTest, TransparencyStateIsScannedOnceAndResetByWrites) {
  struct Case {
    std::vector<uint8_t> pixels;
    int32_t state;
  };
  for (const Case& c : std::vector<Case>{{{5, 6, 7, 8}, kTransparencyNone},
                                         {{5, 0, 7, 8}, kTransparencyMixed},
                                         {{0, 0, 0, 0}, kTransparencyInvisible}}) {
    PictureValue p = MakePicture(2, 2, c.pixels);
    // Index 0 is the transparent pixel: no zeros, some zeros or all zeros give the three states.
    // The call also stores its answer in the body, where state() finds it next.
    EXPECT_EQ(p.TransparencyState(), c.state);
    EXPECT_EQ(p.state(), c.state);
    // Asking for the writable pointer is enough to reset the state, even though nothing is written
    // through it.
    p.MutablePixels();
    EXPECT_EQ(p.state(), kTransparencyUnknown);
  }
}

TEST(PictureValueTest, NewKeepsASoleBodyAndReplacesASharedOne) {
  PictureValue p = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
  const PictureBody* sole = p.body();
  p.set_state(kTransparencyNone);
  // The size is unchanged and p is the sole owner, so the body is reused, but the state set above
  // must go. Pixel contents after New are not asserted.
  p.New(3, 2);
  EXPECT_EQ(p.body(), sole);
  EXPECT_EQ(p.state(), kTransparencyUnknown);
  p.New(4, 5);
  EXPECT_EQ(p.width(), 4);
  EXPECT_EQ(p.height(), 5);
  p.MutablePixels()[19] = 8;  // the resized buffer holds all 20 pixels

  PictureValue shared(p);
  const std::vector<uint8_t> before = PixelsOf(shared);
  // Now the body has two owners, so New must detach p instead of resizing what the other handle
  // still shows. Width 0 is raised to 1, as in CreateWithSize.
  p.New(0, 2);
  EXPECT_FALSE(p.SameBody(shared));
  EXPECT_EQ(p.width(), 1);
  EXPECT_EQ(p.height(), 2);
  EXPECT_EQ(p.body()->refs, 1);
  EXPECT_EQ(PixelsOf(shared), before);
}

TEST(PictureValueTest, FromTranslatedBytesMapsEveryByteThroughTheTable) {
  uint8_t table[256];
  // Indices 0 to 15 become 100 to 115 and the rest 223, so 0, 1, 15, 16, 255, 3 turn into 100,
  // 101, 115, 223, 223, 103. The bytes 15 and 16 lie on either side of the step.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i < 16 ? 100 + i : 223);
  const std::vector<uint8_t> bytes = {0, 1, 15, 16, 255, 3};
  PictureValue p = MakePicture(2, 2, {9, 9, 9, 9});
  const PictureValue other(p);
  p.FromTranslatedBytes(3, 2, bytes.data(), table);
  EXPECT_EQ(p.width(), 3);
  EXPECT_EQ(p.height(), 2);
  EXPECT_EQ(p.state(), kTransparencyUnknown);
  EXPECT_EQ(PixelsOf(p), (std::vector<uint8_t>{100, 101, 115, 223, 223, 103}));
  EXPECT_EQ(PixelsOf(other), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(PictureValueTest, FromIconCopiesTheExpandedIconPixels) {
  std::vector<uint8_t> pixels(kIconPixels);
  for (int i = 0; i < kIconPixels; ++i) pixels[i] = static_cast<uint8_t>((i * 7) % 224);
  const std::vector<uint8_t> stored = StoredForm(pixels, kIconSide);
  const IconValue icon(IconValue::NewStaticCompressedBody(stored.data()));
  PictureValue p = MakePicture(2, 1, {4, 4});
  p.FromIcon(icon);
  EXPECT_EQ(p.width(), 32);
  EXPECT_EQ(p.height(), 32);
  EXPECT_EQ(p.state(), kTransparencyUnknown);
  EXPECT_EQ(PixelsOf(p), pixels);
  EXPECT_NE(p.Pixels(), icon.Pixels());
}

TEST(PictureValueTest, FromMapPlacesCellsByColumnAndStoredRow) {
  // A 2 x 3 map; the icon of cell (x, y) holds 10 x + y + 50 in its stored
  // row r and 0 elsewhere, so each block shows where it came from and that
  // its rows keep their order.
  MapValue map(2, 3);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 2; ++x) {
      IconValue icon;
      icon.New();
      // The diagonal of each icon holds the cell's mark, the other pixels their row number. Marks
      // run from 50 to 62 (cell (1, 2)) and row numbers from 0 to 31, so the two cannot be
      // confused.
      uint8_t* px = icon.MutablePixels();
      for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) px[r * 32 + c] = static_cast<uint8_t>(c == r ? 10 * x + y + 50 : r);
      map.MutableCell(x, y).icon = icon;
    }
  }
  PictureValue p;
  p.FromMap(map);
  ASSERT_EQ(p.width(), 64);
  ASSERT_EQ(p.height(), 96);
  const uint8_t* px = p.Pixels();
  for (int32_t row = 0; row < 96; ++row) {
    for (int32_t col = 0; col < 64; ++col) {
      // Pixel row 40, column 40 lies in cell (1, 1) at r = c = 8 and must be 61; its right
      // neighbour has c = 9 and must be 8.
      const int x = col / 32, y = row / 32, r = row % 32, c = col % 32;
      const int want = c == r ? 10 * x + y + 50 : r;
      ASSERT_EQ(px[row * 64 + col], want) << "column " << col << " row " << row;
    }
  }
}

// Every pixel operation writes to its own copy: a second handle on the old
// body keeps its pixels and state, and the result's state is "not yet known".
TEST(PictureValueTest, PixelOperationsCopyOnWriteAndResetTheState) {
  // Contains both 2 and 3 for the colour operations, and a single 0, so the mixed state set on the
  // original is the true one.
  const std::vector<uint8_t> pixels = {2, 3, 0, 5, 6, 7, 8, 1, 212, 10, 11, 12};
  const PictureValue mask = MakePicture(2, 2, {1, 0, 1, 1});
  const std::vector<std::pair<std::string, std::function<void(PictureValue&)>>> operations = {
      {"exchange", [](PictureValue& p) { p.ExchangeColors(2, 3); }},
      {"replace", [](PictureValue& p) { p.ReplaceColor(2, 3); }},
      {"mirror h", [](PictureValue& p) { p.MirrorHorizontal(); }},
      {"mirror v", [](PictureValue& p) { p.MirrorVertical(); }},
      {"mask", [&](PictureValue& p) { p.Mask(mask); }},
      {"scale", [](PictureValue& p) { p.Scale(7, 2, false, false); }},
      {"scale filtered", [](PictureValue& p) { p.Scale(7, 2, true, true); }},
      {"brightness", [](PictureValue& p) { p.Brightness(0.5, false); }},
      {"brightness dithered", [](PictureValue& p) { p.Brightness(2.0, true); }},
      {"rotate quarter", [](PictureValue& p) { p.Rotate(1.5708, false, false); }},
      {"rotate half", [](PictureValue& p) { p.Rotate(3.14159, false, false); }},
      {"rotate", [](PictureValue& p) { p.Rotate(0.7, true, true); }},
  };
  for (const auto& [name, operation] : operations) {
    // A fresh original for each operation keeps their effects apart. The changed handle starts on
    // the same body, so an operation that wrote in place would alter the original's pixels.
    PictureValue original = MakePicture(4, 3, pixels);
    original.set_state(kTransparencyMixed);
    PictureValue changed(original);
    operation(changed);
    EXPECT_FALSE(changed.SameBody(original)) << name;
    EXPECT_EQ(changed.state(), kTransparencyUnknown) << name;
    EXPECT_EQ(changed.body()->refs, 1) << name;
    EXPECT_EQ(original.state(), kTransparencyMixed) << name;
    EXPECT_EQ(PixelsOf(original), pixels) << name;
  }
}

}  // namespace
}  // namespace kolvo
