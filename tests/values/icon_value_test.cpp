/*
 * Checks icon values as handles that share a reference-counted body of pixels. A stored icon is
 * made by compressing a pattern behind a length prefix, wrapped in a static body, and expanded
 * when its pixels are first asked for. Writing through a handle gives it a body of its own, and
 * the count and state of the bodies show when sharing, expansion and copying happen. Transparency
 * state and host handles are cached in the body, so a change of pixels has to drop them.
 */
#include "values/icon_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/value_environments.h"
#include "values/image_codec.h"
#include "values/transparency.h"

namespace kolvo {
namespace {

// The initialiser registers the environment before main runs, and the test framework takes
// ownership, so nothing here deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// The stored form of the loader: 32-bit little-endian byte count, then the stream.
std::vector<uint8_t> StoredForm(const std::vector<uint8_t>& pixels) {
  // Sized for the worst case, then cut to the real length that Compress returns.
  std::vector<uint8_t> stored(4 + CompressBound(kIconPixels));
  const int64_t n = Compress(stored.data() + 4, pixels.data(), kIconPixels, kIconSide);
  // A length of 300 (0x12C) is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(n >> (8 * i));
  stored.resize(4 + n);
  return stored;
}

std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> pixels(kIconPixels);
  // Since 32 * 7 = 224, rows would all be identical without i / 32; with it, pixel 32 is 225 % 224
  // = 1 while pixel 0 is 0.
  for (int i = 0; i < kIconPixels; ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 32) % 224);
  return pixels;
}

TEST(ScanTransparency, StatesOfPixelPatterns) {
  struct Case {
    std::vector<uint8_t> pixels;
    int32_t state;
  };
  const Case cases[] = {
      {{5, 9, 212, 223}, kTransparencyNone},
      {{0, 0, 0, 0}, kTransparencyInvisible},
      {{1}, kTransparencyMixed},           // a lone shadow pixel
      {{1, 1, 1}, kTransparencyMixed},     // shadow only is still drawn
      {{7, 7, 7, 0}, kTransparencyMixed},  // the last pixel decides
      {{0, 0, 0, 9}, kTransparencyMixed},
      {{9, 1, 9}, kTransparencyMixed},
      {{}, kTransparencyInvisible},
  };
  for (const Case& c : cases) {
    // data() of an empty vector may be null, so a scan of length 0 must not read through it.
    EXPECT_EQ(ScanTransparency(c.pixels.data(), static_cast<int64_t>(c.pixels.size())), c.state)
        << "pixels of size " << c.pixels.size();
  }
}

TEST(IconValue, EmptyIconIsZeroPixelsInStateUnknown) {
  IconValue icon;
  EXPECT_TRUE(icon.IsEmpty());
  EXPECT_EQ(icon.state(), kTransparencyUnknown);
  const uint8_t* pixels = icon.Pixels();
  ASSERT_NE(pixels, nullptr);
  for (int i = 0; i < kIconPixels; ++i) ASSERT_EQ(pixels[i], 0) << i;
  EXPECT_EQ(icon.body()->icon_handle, nullptr);
  EXPECT_EQ(icon.body()->cursor_handle, nullptr);
}

TEST(IconValue, CompressedBodyExpandsOnceForEveryHandle) {
  const std::vector<uint8_t> pixels = Pattern();
  const std::vector<uint8_t> stored = StoredForm(pixels);
  const std::vector<uint8_t> container = stored;  // what the container held

  IconBody* body = IconValue::NewStaticCompressedBody(stored.data());
  EXPECT_EQ(body->refs, kStaticBodyBias);
  EXPECT_EQ(body->state, kTransparencyCompressed);
  {
    IconValue a(body), b(body), c(a);
    EXPECT_EQ(body->refs, kStaticBodyBias + 3);
    const uint8_t* seen = b.Pixels();
    // Expansion drops the bias, leaving just the three handles in the count. From here the body
    // lives only as long as they do.
    EXPECT_EQ(body->refs, 3);
    EXPECT_EQ(body->state, kTransparencyUnknown);
    EXPECT_NE(body->data, stored.data());
    EXPECT_EQ(std::memcmp(seen, pixels.data(), kIconPixels), 0);
    // The others read the same buffer: no second expansion.
    EXPECT_EQ(a.Pixels(), seen);
    EXPECT_EQ(c.Pixels(), seen);
    EXPECT_EQ(stored, container);
    b.ResetToEmpty();
    EXPECT_EQ(body->refs, 2);
  }
}

TEST(IconValue, StaticBodySurvivesTheReleaseOfAllItsHandles) {
  const std::vector<uint8_t> stored = StoredForm(Pattern());
  IconBody* body = IconValue::NewStaticCompressedBody(stored.data());
  {
    IconValue a(body), b(body);
  }
  // No handle asked for pixels, so the bias is still there and the count cannot reach zero; a
  // later handle can still expand the body.
  EXPECT_EQ(body->refs, kStaticBodyBias);
  EXPECT_EQ(body->state, kTransparencyCompressed);
  IconValue again(body);
  EXPECT_EQ(std::memcmp(again.Pixels(), Pattern().data(), kIconPixels), 0);
}

TEST(IconValue, MakeUniqueOfACompressedSharedBodyExpandsTheSharedBodyFirst) {
  const std::vector<uint8_t> pixels = Pattern();
  const std::vector<uint8_t> stored = StoredForm(pixels);
  IconBody* body = IconValue::NewStaticCompressedBody(stored.data());
  IconValue a(body), b(body);
  uint8_t* writable = a.MutablePixels();
  EXPECT_NE(a.body(), body);
  EXPECT_EQ(body->state, kTransparencyUnknown);  // expanded for b as well
  // The copy took a's reference away and expansion removed the bias, which leaves b alone.
  EXPECT_EQ(body->refs, 1);
  EXPECT_EQ(std::memcmp(writable, pixels.data(), kIconPixels), 0);
  writable[0] = 200;
  EXPECT_EQ(b.Pixels()[0], pixels[0]);
  EXPECT_EQ(a.Pixels()[0], 200);
}

TEST(IconValue, WritingTheEmptyIconMakesACopy) {
  IconValue icon;
  uint8_t* pixels = icon.MutablePixels();
  EXPECT_FALSE(icon.IsEmpty());
  pixels[5] = 9;
  EXPECT_EQ(IconValue().Pixels()[5], 0);
}

TEST(IconValue, NewKeepsASoleBodyAndReplacesASharedOne) {
  IconValue sole;
  sole.New();
  IconBody* own = sole.body();
  EXPECT_NE(own, IconTraits::Empty());
  EXPECT_EQ(own->refs, 1);
  EXPECT_EQ(own->state, kTransparencyUnknown);
  std::memset(sole.MutablePixels(), 44, kIconPixels);
  // Set after the fill, because MutablePixels resets the state.
  sole.set_state(kTransparencyNone);
  sole.New();
  EXPECT_EQ(sole.body(), own);
  EXPECT_EQ(sole.state(), kTransparencyUnknown);  // the pixels are about to change

  IconValue other(sole);
  other.New();
  EXPECT_NE(other.body(), own);
  EXPECT_EQ(own->refs, 1);
  EXPECT_EQ(other.body()->refs, 1);
  // New neither clears a body it keeps nor touches the shared one it leaves, so the fill value is
  // still there.
  EXPECT_EQ(sole.Pixels()[0], 44);
}

TEST(IconValue, TransparencyStateIsScannedOnceAndResetByWrites) {
  IconValue icon;
  uint8_t* pixels = icon.MutablePixels();
  std::memset(pixels, 30, kIconPixels);
  EXPECT_EQ(icon.TransparencyState(), kTransparencyNone);
  EXPECT_EQ(icon.state(), kTransparencyNone);
  // Asks for the pointer again: a write through the old one would leave the cached state at None.
  icon.MutablePixels()[1023] = 0;
  EXPECT_EQ(icon.state(), kTransparencyUnknown);
  EXPECT_EQ(icon.TransparencyState(), kTransparencyMixed);
  std::memset(icon.MutablePixels(), 0, kIconPixels);
  EXPECT_EQ(icon.TransparencyState(), kTransparencyInvisible);
}

TEST(IconValue, CopyOfAnExpandedBodyKeepsItsState) {
  IconValue a;
  std::memset(a.MutablePixels(), 0, kIconPixels);
  EXPECT_EQ(a.TransparencyState(), kTransparencyInvisible);
  IconValue b(a);
  // Separating is not a write in itself: the pixels are equal, so the scanned state stays valid
  // for the copy.
  b.MakeUnique();
  EXPECT_NE(a.body(), b.body());
  EXPECT_EQ(b.state(), kTransparencyInvisible);
}

// Records which bodies had their cached host handles destroyed.
std::vector<IconBody*> destroyed_handles;
void RecordDestroyedHandles(IconBody* body) { destroyed_handles.push_back(body); }

TEST(IconValue, CachedHandlesAreDestroyedWithTheBodyOrWhenThePixelsChange) {
  static int fake_icon, fake_cursor;
  destroyed_handles.clear();
  SetIconHandleDestroyer(RecordDestroyedHandles);
  IconBody* first = nullptr;
  {
    IconValue icon;
    icon.New();
    first = icon.body();
    // Only the address matters, as the recorder never uses the handle.
    first->icon_handle = &fake_icon;
    IconValue copy(icon);
    copy.ResetToEmpty();
    EXPECT_TRUE(destroyed_handles.empty());  // still held by `icon`
  }
  ASSERT_EQ(destroyed_handles.size(), 1u);
  // The body is gone by now, so its pointer is compared but not followed.
  EXPECT_EQ(destroyed_handles[0], first);

  IconValue icon;
  icon.New();
  icon.body()->cursor_handle = &fake_cursor;
  // The body has a single owner and is not copied, yet its cached cursor no longer matches the
  // pixels and is destroyed.
  icon.MutablePixels()[0] = 3;
  ASSERT_EQ(destroyed_handles.size(), 2u);
  EXPECT_EQ(icon.body()->cursor_handle, nullptr);
  SetIconHandleDestroyer(nullptr);
}

}  // namespace
}  // namespace kolvo
