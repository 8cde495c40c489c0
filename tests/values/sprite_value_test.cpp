/*
 * Checks a shared, reference-counted sprite value and the per-sprite entry that wraps it. A sprite
 * body holds phases times directions pictures in one flat row plus a few parameters, and handles
 * compare by body identity, so the tests can tell sharing from copying. The entry adds position
 * and animation state, then picks the picture to show from its phase and direction. Reference
 * counts are compared with an earlier reading, because the steps of a test build on one another.
 */
#include "values/sprite_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/value_environments.h"
#include "values/image_codec.h"

namespace kolvo {
namespace {

// Registered during static initialisation, so its set-up runs before the first test. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// One byte per pixel, all alike, so reading the first pixel is enough to identify a picture.
// Widening w before the multiplication keeps the product out of 32-bit arithmetic.
PictureValue PictureOfColour(int32_t w, int32_t h, uint8_t colour) {
  PictureValue picture;
  picture.CreateWithSize(w, h);
  std::memset(picture.MutablePixels(), colour, static_cast<size_t>(w) * h);
  return picture;
}

void ExpectDefaults(const SpriteValue& sprite) {
  EXPECT_EQ(sprite.rest_phases(), 1);
  EXPECT_EQ(sprite.delay(), 55);
  EXPECT_EQ(sprite.level(), 1000);
  EXPECT_EQ(sprite.steps(), 8.0);
}

TEST(SpriteValue, EmptySpriteHasOneEmptyPictureAndTheDefaults) {
  SpriteValue sprite;
  EXPECT_EQ(sprite.body(), SpriteTraits::Empty());
  EXPECT_EQ(sprite.phases(), 1);
  EXPECT_EQ(sprite.directions(), 1);
  ExpectDefaults(sprite);
  // A default picture refers to a common empty body, so identity with a fresh PictureValue proves
  // that nothing was allocated for the slot.
  EXPECT_TRUE(sprite.PictureAt(0).SameBody(PictureValue()));
  EXPECT_EQ(sprite.PictureAt(0).width(), 32);
  EXPECT_EQ(sprite.PictureAt(0).height(), 32);
}

TEST(SpriteValue, ConstructWithPhasesAndDirections) {
  struct Case {
    int32_t phases, directions, want_phases, want_directions;
  };
  // Counts below 1 are raised to 1, each on its own: -3 x 0 becomes 1 x 1, while 7 x -1 keeps its
  // seven phases.
  const Case cases[] = {{3, 4, 3, 4}, {0, 2, 1, 2}, {-3, 0, 1, 1}, {7, -1, 7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.phases << " x " << c.directions);
    SpriteValue sprite(c.phases, c.directions);
    EXPECT_EQ(sprite.phases(), c.want_phases);
    EXPECT_EQ(sprite.directions(), c.want_directions);
    EXPECT_EQ(sprite.picture_count(), int64_t{c.want_phases} * c.want_directions);
    ExpectDefaults(sprite);
    for (int64_t i = 0; i < sprite.picture_count(); ++i) {
      EXPECT_TRUE(sprite.PictureAt(i).SameBody(PictureValue())) << i;
    }
  }
}

// Written by flat index and read by pair. Phase 2, direction 1 is slot 2 + 3 * 1 = 5, hence colour
// 25; swapping the two factors would find another colour.
TEST(SpriteValue, PictureOfPhaseAndDirectionIsAtPhasePlusPhasesTimesDirection) {
  SpriteValue sprite(3, 2);
  for (int64_t i = 0; i < 6; ++i) {
    sprite.MutablePictureAt(i) = PictureOfColour(2, 2, static_cast<uint8_t>(20 + i));
  }
  for (int32_t d = 0; d < 2; ++d) {
    for (int32_t f = 0; f < 3; ++f) {
      EXPECT_EQ(sprite.Picture(f, d).Pixels()[0], 20 + f + 3 * d) << f << "," << d;
    }
  }
}

TEST(SpriteValue, MakeUniqueSharesPicturesAndCopiesParameters) {
  SpriteValue a(2, 1);
  const PictureValue picture = PictureOfColour(3, 3, 50);
  a.MutablePictureAt(1) = picture;
  SpriteBody& body = a.MutableBody();
  body.rest_phases = 2;
  body.delay = 110;
  body.level = -4;
  body.steps = 0.5;
  // Read after the assignment to slot 1, so the count already includes the reference held by a.
  const int32_t before = picture.body()->refs;
  SpriteValue b(a);
  // Until here b shares the body of a. The new body refers to the same pictures instead of copying
  // pixels, which adds exactly one reference.
  b.MakeUnique();
  EXPECT_FALSE(b.SameBody(a));
  EXPECT_EQ(b.phases(), 2);
  EXPECT_EQ(b.rest_phases(), 2);
  EXPECT_EQ(b.delay(), 110);
  EXPECT_EQ(b.level(), -4);
  EXPECT_EQ(b.steps(), 0.5);
  EXPECT_TRUE(b.PictureAt(1).SameBody(picture));
  EXPECT_EQ(picture.body()->refs, before + 1);
  b.ResetToEmpty();
  EXPECT_EQ(picture.body()->refs, before);
  // Recreating drops the old pictures of a, so the count falls below the starting reading by the
  // one reference that slot 1 held.
  a.Recreate(1, 1);
  EXPECT_EQ(picture.body()->refs, before - 1);
}

TEST(SpriteEntry, FreshEntryStateAndCopiesStartAfresh) {
  SpriteEntry entry;
  EXPECT_EQ(entry.value.body(), SpriteTraits::Empty());
  EXPECT_FALSE(entry.visible || entry.moving || entry.in_draw_list || entry.in_standing_list ||
               entry.indicator_on);
  EXPECT_EQ(entry.pending_phase, -1);
  EXPECT_EQ(entry.indicator_value, -1.0);
  EXPECT_EQ(entry.phase, 0);
  EXPECT_EQ(entry.target_x, 0.0);

  SpriteValue sprite(4, 2);
  SpriteEntry walking(sprite);
  walking.visible = true;
  walking.moving = true;
  walking.phase = 3;
  walking.direction = 1;
  walking.current_x = 2.5;
  walking.pending_phase = 2;
  walking.indicator_value = 0.3;
  // Only the value passes to the copy, still sharing its body. State and position start over, with
  // -1 marking no pending phase and no indicator value.
  const SpriteEntry copy(walking);
  EXPECT_TRUE(copy.value.SameBody(sprite));
  EXPECT_FALSE(copy.visible);
  EXPECT_FALSE(copy.moving);
  EXPECT_EQ(copy.phase, 0);
  EXPECT_EQ(copy.direction, 0);
  EXPECT_EQ(copy.current_x, 0.0);
  EXPECT_EQ(copy.pending_phase, -1);
  EXPECT_EQ(copy.indicator_value, -1.0);
}

TEST(SpriteEntry, CurrentPictureFollowsPhaseAndDirectionAndIsExpanded) {
  // A compressed picture as the loader makes it, at phase 1, direction 1.
  std::vector<uint8_t> pixels(6 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(2 + i);
  // Four bytes in front hold the compressed length, lowest byte first: a length of 0x0102 would be
  // stored as 02 01 00 00.
  std::vector<uint8_t> stored(4 + CompressBound(24));
  const int64_t n = Compress(stored.data() + 4, pixels.data(), 24, 6);
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(n >> (8 * i));
  PictureBody* compressed = PictureValue::NewStaticCompressedBody(6, 4, stored.data());

  SpriteValue sprite(2, 3);
  // With two phases, phase 1 of direction 1 is slot 3, and phase 0 of direction 2 below is slot 4.
  sprite.MutablePictureAt(1 + 2 * 1).Attach(compressed);
  sprite.MutablePictureAt(0 + 2 * 2) = PictureOfColour(1, 1, 77);
  SpriteEntry entry(sprite);
  entry.phase = 1;
  entry.direction = 1;
  const PictureValue& shown = entry.CurrentPicture();
  // Expansion happens in place: the body stays the same one and only its state and pixels change,
  // so other holders of it see the expanded picture too.
  EXPECT_EQ(shown.body(), compressed);
  EXPECT_NE(compressed->state, kPictureCompressed);
  EXPECT_EQ(std::memcmp(shown.Pixels(), pixels.data(), pixels.size()), 0);

  entry.phase = 0;
  entry.direction = 2;
  EXPECT_EQ(entry.CurrentPicture().Pixels()[0], 77);

  struct OutOfRange {
    int32_t phase, direction;
  };
  // Each coordinate is taken past both of its ends. Direction 3 would give slot 0 + 2 * 3 = 6, one
  // past the last, and the empty picture comes back instead.
  for (const OutOfRange& c : {OutOfRange{2, 0}, OutOfRange{-1, 0}, OutOfRange{0, 3}, OutOfRange{0, -1}}) {
    entry.phase = c.phase;
    entry.direction = c.direction;
    EXPECT_TRUE(entry.CurrentPicture().SameBody(PictureValue())) << c.phase << "," << c.direction;
  }
}

}  // namespace
}  // namespace kolvo
