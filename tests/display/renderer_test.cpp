#include "display/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "display/frame_buffer.h"
#include "values/palette.h"
#include "display/zoom.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "tests/support/value_environments.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"

// Palette facts used below: Shade(2) = 3 (one shade darker red), Shade(223)
// = 223 (black stays black), Shade(100) = 101.

namespace kolvo {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using Pixels = std::vector<uint8_t>;
using PixelRule = std::function<uint8_t(int32_t x, int32_t y)>;

IconValue MakeIcon(const PixelRule& rule) {
  IconValue icon;
  icon.New();
  uint8_t* p = icon.MutablePixels();
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) p[y * 32 + x] = rule(x, y);
  return icon;
}
IconValue SolidIcon(uint8_t c) {
  return MakeIcon([c](int32_t, int32_t) { return c; });
}

PictureValue MakePicture(int32_t w, int32_t h, const PixelRule& rule) {
  PictureValue picture;
  picture.CreateWithSize(w, h);
  uint8_t* p = picture.MutablePixels();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[y * w + x] = rule(x, y);
  return picture;
}
PictureValue SolidPicture(int32_t w, int32_t h, uint8_t c) {
  return MakePicture(w, h, [c](int32_t, int32_t) { return c; });
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    WindowHooks = RedrawHooks{};
    WindowState = RedrawWindowState{};
    WindowState.shown = true;
    SetCurrentHost(&host_);
  }
  void TearDown() override {
    ReleaseScreen();
    ClearProgramStacks();
    SetCurrentHost(nullptr);
  }

  // A map of w x h tiles as map 0, every tile `icon`, and the screen set up.
  void MakeScene(int32_t w, int32_t h, const IconValue& icon) {
    MapValue map(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) map.MutableCell(x, y).icon = icon;
    Stacks.maps.PushValue(map);
    SetupScreen();
  }
  void SetTile(int32_t x, int32_t y, const IconValue& icon) {
    MapValue* map = Stacks.maps.At(0);
    map->MakeUnique();
    map->MutableCell(x, y).icon = icon;
  }
  void PaintLayer(const PixelRule& rule) {
    for (int32_t y = 0; y < Screen.height; ++y)
      for (int32_t x = 0; x < Screen.width; ++x) Screen.LayerAt(x, y) = rule(x, y);
  }

  // A visible one-picture sprite; its y in tile units is taken from the
  // pixel position.
  int32_t AddSprite(const PictureValue& picture, int32_t level, int32_t px, int32_t py) {
    SpriteValue value(1, 1);
    value.MutablePictureAt(0) = picture;
    value.MutableBody().level = level;
    const int32_t index = Stacks.sprites.PushValue(value);
    SpriteEntry* sprite = Stacks.sprites.At(index);
    sprite->visible = true;
    Place(index, px, py);
    AddToVisibleList(index);
    return index;
  }
  void Place(int32_t index, int32_t px, int32_t py) {
    SpriteEntry* sprite = Stacks.sprites.At(index);
    sprite->pixel_x = px;
    sprite->pixel_y = py;
    sprite->current_x = px / 32.0;
    sprite->current_y = py / 32.0;
  }
  SpriteEntry& Sprite(int32_t index) { return *Stacks.sprites.At(index); }

  // What a program's sprite step does: the old place marked, the new
  // position, the sprite into the draw list.
  void StepSprite(int32_t index, int32_t px, int32_t py) {
    MarkSprite(Sprite(index));
    Place(index, px, py);
    AddToDrawList(index);
  }

  Pixels Frame() const { return Pixels(Screen.frame, Screen.frame + Screen.pixel_count()); }
  uint8_t At(int32_t x, int32_t y) const { return Screen.frame[y * Screen.width + x]; }

  // The whole screen painted back to front, as a plain reference: layer,
  // sprites of negative level, icons, the other sprites; sprites low level
  // first and, within a level, greater y first.
  Pixels Reference() const {
    Pixels frame(Screen.layer, Screen.layer + Screen.pixel_count());
    std::vector<int32_t> order(VisibleList().begin(), VisibleList().end());
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
      const SpriteEntry& sa = Stacks.sprites.Get(a);
      const SpriteEntry& sb = Stacks.sprites.Get(b);
      if (sa.value.level() != sb.value.level()) return sa.value.level() < sb.value.level();
      return sa.current_y > sb.current_y;
    });
    const auto put = [&](int64_t x, int64_t y, uint8_t s) {
      uint8_t& d = frame[y * Screen.width + x];
      if (s == 1) {
        d = Shade(d);
      } else if (s != 0) {
        d = s;
      }
    };
    const SpriteClip& c = Screen.sprite_clip;
    const int64_t cl = std::clamp(std::min(c.left, c.right), 0, Screen.width);
    const int64_t cr = std::clamp(std::max(c.left, c.right), 0, Screen.width);
    const int64_t cb = std::clamp(std::min(c.bottom, c.top), 0, Screen.height);
    const int64_t ct = std::clamp(std::max(c.bottom, c.top), 0, Screen.height);
    const auto draw_sprites = [&](bool front) {
      for (int32_t index : order) {
        const SpriteEntry& s = Stacks.sprites.Get(index);
        if ((s.value.level() >= 0) != front) continue;
        const PictureValue& p = s.CurrentPicture();
        const uint8_t* pixels = p.Pixels();
        for (int64_t y = 0; y < p.height(); ++y)
          for (int64_t x = 0; x < p.width(); ++x) {
            const int64_t fx = s.pixel_x + x;
            const int64_t fy = s.pixel_y + y;
            if (fx >= cl && fx < cr && fy >= cb && fy < ct) put(fx, fy, pixels[y * p.width() + x]);
          }
      }
    };
    draw_sprites(false);
    const MapValue& map = Stacks.maps.Get(0);
    for (int32_t y = 0; y < Screen.height; ++y)
      for (int32_t x = 0; x < Screen.width; ++x) {
        put(x, y, map.Cell(x / 32, y / 32).icon.Pixels()[(y % 32) * 32 + x % 32]);
      }
    draw_sprites(true);
    return frame;
  }

  HeadlessHost host_;
};

// ---- icons over the drawing layer -----------------------------------------

TEST_F(RendererTest, IconsFollowThePixelRuleOverTheDrawingLayer) {
  MakeScene(3, 2, SolidIcon(50));
  SetTile(1, 0, SolidIcon(0));  // fully transparent
  // Left half shadow, right half transparent but one colour pixel.
  SetTile(2, 0, MakeIcon([](int32_t x, int32_t y) -> uint8_t {
            if (x < 16) return 1;
            return x == 20 && y == 5 ? 77 : 0;
          }));
  SetTile(0, 1, MakeIcon([](int32_t x, int32_t) -> uint8_t { return x < 8 ? 1 : 0; }));
  // Layer: red (2) everywhere, black (223) under tile (0, 1).
  PaintLayer([](int32_t x, int32_t y) -> uint8_t { return x < 32 && y >= 32 ? 223 : 2; });
  RedrawScreen();

  struct Case {
    int32_t x, y;
    uint8_t expected;
  } cases[] = {
      {0, 0, 50},   {31, 31, 50},  // opaque: the icon only
      {32, 0, 2},   {63, 31, 2},   // transparent: the layer shows
      {64, 0, 3},   {79, 31, 3},   // shadow over red: one shade darker
      {80, 0, 2},   {84, 5, 77},   // transparent part and the colour pixel
      {0, 32, 223}, {7, 63, 223},  // shadow over black stays black
      {8, 32, 223}, {40, 40, 50},  // transparent over black; opaque tile (1, 1)
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(Frame(), Reference());
  // Every tile was recomposed and is clean now; the caches know the states.
  for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(Screen.dirty[t], 0);
  EXPECT_EQ(Stacks.maps.Get(0).Cell(0, 0).icon.state(), kTransparencyNone);
  EXPECT_EQ(Stacks.maps.Get(0).Cell(1, 0).icon.state(), kTransparencyInvisible);
  EXPECT_EQ(Stacks.maps.Get(0).Cell(2, 0).icon.state(), kTransparencyMixed);
}

TEST_F(RendererTest, OnlyDirtyTilesAreRecomposed) {
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t, int32_t) -> uint8_t { return 2; });
  RedrawScreen();
  // The layer changes everywhere, but only tile (1, 0) is marked.
  PaintLayer([](int32_t, int32_t) -> uint8_t { return 100; });
  MarkTiles(40, 10, 40, 10);
  RedrawScreen();
  EXPECT_EQ(At(32, 0), 100);
  EXPECT_EQ(At(63, 31), 100);
  EXPECT_EQ(At(31, 0), 2);
  EXPECT_EQ(At(64, 0), 2);
  EXPECT_EQ(At(32, 32), 2);
}

// ---- sprites behind and in front --------------------------------------------

TEST_F(RendererTest, SpritesOfNegativeLevelShowOnlyThroughIcons) {
  MakeScene(3, 2, SolidIcon(0));
  SetTile(0, 0, SolidIcon(50));                                            // opaque
  SetTile(2, 0, MakeIcon([](int32_t, int32_t) -> uint8_t { return 1; }));  // all shadow
  PaintLayer([](int32_t, int32_t) -> uint8_t { return 223; });
  // One long sprite behind all three bottom tiles, one in front of tile (0, 0).
  AddSprite(SolidPicture(96, 16, 2), -1, 0, 8);
  AddSprite(SolidPicture(8, 8, 100), 5, 4, 40);
  AddSprite(SolidPicture(8, 8, 120), 0, 20, 0);
  RedrawScreen();
  EXPECT_EQ(At(10, 10), 50);   // hidden by the opaque icon
  EXPECT_EQ(At(40, 10), 2);    // seen through the transparent icon
  EXPECT_EQ(At(40, 30), 223);  // above the sprite: the layer
  EXPECT_EQ(At(70, 10), 3);    // shaded by the shadow icon
  EXPECT_EQ(At(70, 30), 223);  // shadow over black
  EXPECT_EQ(At(5, 41), 100);   // level 5 over the transparent tile (0, 1)
  EXPECT_EQ(At(21, 1), 120);   // level 0 is in front of the opaque icon
  EXPECT_EQ(Frame(), Reference());
  EXPECT_TRUE(DrawList().empty());
  for (int32_t i = 0; i < Stacks.sprites.length(); ++i) EXPECT_FALSE(Sprite(i).in_draw_list);
}

TEST_F(RendererTest, DepthOrderByLevelThenY) {
  struct Layered {
    int32_t level;
    int32_t y;  // pixels; every sprite covers the probe pixel (50, 50)
    uint8_t color;
  };
  struct Case {
    const char* name;
    std::vector<Layered> sprites;
    uint8_t expected;
  } cases[] = {
      {"lower y on top", {{1000, 96, 10}, {1000, 64, 20}}, 20},
      {"lower y on top, added the other way", {{1000, 64, 20}, {1000, 96, 10}}, 20},
      {"higher level wins whatever its y", {{1000, 64, 20}, {1000, 96, 10}, {1001, 160, 30}}, 30},
      {"negative levels keep the same order", {{-5, 40, 40}, {-5, 20, 50}}, 50},
      {"level beats y among negatives", {{-5, 20, 50}, {-4, 40, 60}}, 60},
      // Both are collected from the same tile, the visible list read from
      // its end: the later one joins the draw list first and is drawn last.
      {"equal level and y", {{7, 48, 70}, {7, 48, 80}}, 80},
  };
  for (const Case& c : cases) {
    ClearProgramStacks();
    ReleaseScreen();
    MakeScene(8, 8, SolidIcon(0));
    for (const Layered& s : c.sprites) {
      // Tall enough to reach the probe from any of the y positions.
      AddSprite(SolidPicture(64, 200, s.color), s.level, 20, s.y - 150);
    }
    RedrawScreen();
    EXPECT_EQ(At(50, 50), c.expected) << c.name;
  }
}

TEST_F(RendererTest, DrawListRunsFromHighLevelsDownAndByAscendingY) {
  MakeScene(3, 2, SolidIcon(0));
  struct Entry {
    int32_t level;
    double y;
  };
  const std::vector<Entry> added = {{1000, 3}, {1000, 2}, {1001, 5}, {-1, 0},
                                    {1000, 2}, {999, 9},  {1001, 1}};
  std::vector<int32_t> indices;
  for (const Entry& e : added) {
    const int32_t i = AddSprite(SolidPicture(4, 4, 5), e.level, 0, 0);
    Sprite(i).current_y = e.y;
    indices.push_back(i);
  }
  for (int32_t i : indices) AddToDrawList(i);
  AddToDrawList(indices[0]);  // already in the list: nothing
  // 1001: y 1 then 5; 1000: y 2 (earlier), y 2 (later), y 3; 999; -1.
  const std::vector<int32_t> expected = {indices[6], indices[2], indices[1], indices[4],
                                         indices[0], indices[5], indices[3]};
  std::vector<int32_t> got;
  for (const DrawListEntry& e : DrawList()) got.push_back(e.sprite);
  EXPECT_EQ(got, expected);
}

// ---- incremental composition ------------------------------------------------

TEST_F(RendererTest, RandomScenesMatchThePaintersReference) {
  std::mt19937 random(1234);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int round = 0; round < 25; ++round) {
    ClearProgramStacks();
    ReleaseScreen();
    const int32_t mw = pick(2, 5);
    const int32_t mh = pick(2, 4);
    MakeScene(mw, mh, SolidIcon(0));
    const IconValue pool[] = {
        SolidIcon(60),
        SolidIcon(0),
        MakeIcon([](int32_t x, int32_t y) -> uint8_t {
          return (x + y) % 3 == 0 ? 1 : (x * y) % 5 == 0 ? 0 : 140;
        }),
        MakeIcon([](int32_t x, int32_t) -> uint8_t { return x < 10 ? 0 : 180; }),
    };
    for (int32_t y = 0; y < mh; ++y)
      for (int32_t x = 0; x < mw; ++x) SetTile(x, y, pool[pick(0, 3)]);
    PaintLayer([&](int32_t, int32_t) { return static_cast<uint8_t>(pick(0, 223)); });
    if (pick(0, 2) == 0) {
      SetSpriteClipSide(ClipSide::kLeft, pick(-40, 60));
      SetSpriteClipSide(ClipSide::kRight, pick(30, 200));
      SetSpriteClipSide(ClipSide::kBottom, pick(10, 100));
      SetSpriteClipSide(ClipSide::kTop, pick(-10, 40));
    }
    std::vector<int32_t> sprites;
    const int count = pick(1, 7);
    for (int k = 0; k < count; ++k) {
      const int32_t w = pick(1, 50);
      const int32_t h = pick(1, 50);
      const uint8_t base = static_cast<uint8_t>(pick(2, 211));
      const int kind = pick(0, 2);
      const PictureValue picture = MakePicture(w, h, [&](int32_t x, int32_t y) -> uint8_t {
        if (kind == 0) return base;
        if (kind == 1) return (x + 2 * y) % 4 == 0 ? 0 : base;
        return (x % 3 == 0) ? 1 : (y % 4 == 0 ? 0 : base);
      });
      // Unique levels keep the order free of ties.
      const int32_t level = (k % 2 == 0 ? 1 : -1) * (10 + k * 3);
      sprites.push_back(AddSprite(picture, level, pick(-30, mw * 32), pick(-30, mh * 32)));
    }
    RedrawScreen();
    ASSERT_EQ(Frame(), Reference()) << "round " << round;
    // Moves with both places marked recompose every sprite they touch.
    for (int step = 0; step < 4; ++step) {
      const int32_t s = sprites[static_cast<size_t>(pick(0, count - 1))];
      MarkSprite(Sprite(s));
      Place(s, Sprite(s).pixel_x + pick(-20, 20), Sprite(s).pixel_y + pick(-20, 20));
      MarkSprite(Sprite(s));
      RedrawScreen();
      ASSERT_EQ(Frame(), Reference()) << "round " << round << " step " << step;
    }
  }
}

TEST_F(RendererTest, SpriteMovingOntoACleanAreaIsDrawnThereAndItsOldAreaRecomposed) {
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t x, int32_t) -> uint8_t { return static_cast<uint8_t>(2 + x % 50); });
  // 30 x 30, so that its rectangle (position to position + size) stays in
  // tile (0, 0).
  const int32_t walker = AddSprite(SolidPicture(30, 30, 150), 1000, 0, 0);
  // A sprite in front, inside the walker's tile.
  AddSprite(SolidPicture(8, 8, 160), 2000, 10, 10);
  RedrawScreen();
  ASSERT_EQ(Frame(), Reference());

  // Four pixels to the right: the new place reaches tile (1, 0), which is
  // not dirty; the walker is drawn over it as it stands.
  StepSprite(walker, 4, 0);
  for (int32_t t = 1; t < 6; ++t) EXPECT_EQ(Screen.dirty[t], 0) << t;
  RedrawScreen();
  EXPECT_EQ(Frame(), Reference());
  EXPECT_EQ(At(33, 5), 150);
  EXPECT_EQ(At(2, 5), 2 + 2);  // the layer again where the walker was
  EXPECT_EQ(At(12, 12), 160);  // the sprite in front is redrawn on top
  // The blit covered the recomposed tile (screen rows 32..63) and the
  // walker's new rectangle (columns 4..33, rows 34..63).
  const HeadlessHost::CapturedFrame& blit = host_.latest_frame();
  EXPECT_EQ(blit.changed_x0, 0);
  EXPECT_EQ(blit.changed_x1, 34);
  EXPECT_EQ(blit.changed_y0, 32);
  EXPECT_EQ(blit.changed_y1, 64);
}

TEST_F(RendererTest, CollectPullsInEverySpriteTouchingTheArea) {
  MakeScene(6, 2, SolidIcon(0));
  RedrawScreen();
  // A chain: a spans tiles 0-1, b tiles 1-2 (reached through a), c lies on
  // tile 4 only and stays out.
  const int32_t a = AddSprite(SolidPicture(32, 10, 5), 1, 16, 0);
  const int32_t b = AddSprite(SolidPicture(32, 10, 6), 1, 56, 0);
  const int32_t c = AddSprite(SolidPicture(10, 10, 7), 1, 140, 0);
  ResetChangedRect();
  std::memset(Screen.dirty, 0, 12);
  Screen.dirty[0] = 1;
  Collect(0, 0);
  std::vector<int32_t> listed;
  for (const DrawListEntry& e : DrawList()) listed.push_back(e.sprite);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<int32_t>{a, b}));
  EXPECT_FALSE(Sprite(c).in_draw_list);
  // Tiles of the bottom row: a covers columns 0..1, b columns 1..2; the
  // rest stays clean.
  const uint8_t expected_dirty[12] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Pixels(Screen.dirty, Screen.dirty + 12), Pixels(expected_dirty, expected_dirty + 12));
  EXPECT_EQ(Screen.changed.x0, 0);
  EXPECT_EQ(Screen.changed.x1, 96);
  EXPECT_EQ(Screen.changed.y0, 32);
  EXPECT_EQ(Screen.changed.y1, 64);
}

TEST_F(RendererTest, CollectDoesNotNestOnALongChainOfSprites) {
  // Two hundred touching sprites across a wide map: the collection walks
  // the whole chain from one tile.
  MakeScene(400, 1, SolidIcon(0));
  RedrawScreen();
  for (int32_t k = 0; k < 200; ++k) AddSprite(SolidPicture(40, 8, 9), 1, k * 40, 0);
  std::memset(Screen.dirty, 0, 400);
  Screen.dirty[0] = 1;
  Collect(0, 0);
  EXPECT_EQ(DrawList().size(), 200u);
  RedrawScreen();
  EXPECT_EQ(Frame(), Reference());
}

// ---- clipping -----------------------------------------------------------------

TEST_F(RendererTest, SpriteClipRectangleLimitsSprites) {
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t, int32_t) -> uint8_t { return 223; });
  const int32_t s = AddSprite(SolidPicture(40, 40, 90), 1, 10, 10);
  AddSprite(SolidPicture(20, 20, 91), 2, -10, -5);  // cut by the buffer's corner
  RedrawScreen();
  EXPECT_EQ(At(0, 0), 91);
  EXPECT_EQ(At(9, 14), 91);
  EXPECT_EQ(Frame(), Reference());

  // Corners given out of order: right 20 < left 30 means columns 20..29.
  std::memset(Screen.dirty, 0, 6);
  SetSpriteClipSide(ClipSide::kLeft, 30);
  for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(Screen.dirty[t], 1) << "a change marks every tile";
  SetSpriteClipSide(ClipSide::kRight, 20);
  SetSpriteClipSide(ClipSide::kTop, 1000);  // beyond the buffer: limited to it
  RedrawScreen();
  EXPECT_EQ(At(19, 20), 223);
  EXPECT_EQ(At(20, 20), 90);
  EXPECT_EQ(At(29, 49), 90);
  EXPECT_EQ(At(30, 20), 223);
  EXPECT_EQ(At(0, 0), 223);  // the other sprite is outside the clip now
  EXPECT_EQ(Frame(), Reference());

  // A clip rectangle off the buffer hides every sprite.
  SetSpriteClipSide(ClipSide::kLeft, 5000);
  SetSpriteClipSide(ClipSide::kRight, 6000);
  RedrawScreen();
  EXPECT_EQ(At(25, 25), 223);
  (void)s;

  // Unchanged values do not mark anything.
  std::memset(Screen.dirty, 0, 6);
  SetSpriteClipSide(ClipSide::kLeft, 5000);
  for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(Screen.dirty[t], 0);
}

// ---- the indicator bar ----------------------------------------------------------

TEST_F(RendererTest, IndicatorBarShowsTheValue) {
  struct Case {
    double value;
    int32_t filled;
    uint8_t bar;
  } cases[] = {
      {1.0, 10, 80}, {1.7, 10, 80}, {0.5, 5, 80}, {0.3, 3, 56},
      {0.25, 2, 56},  // 2.5 rounds to even
      {0.1, 1, 2},   {0.04, 0, 2},  {0.0, 0, 2},  {-0.5, 0, 2},
  };
  for (const Case& c : cases) {
    ClearProgramStacks();
    ReleaseScreen();
    MakeScene(3, 2, SolidIcon(0));
    const int32_t s = AddSprite(SolidPicture(10, 8, 100), 1, 4, 2);
    Sprite(s).indicator_on = true;
    Sprite(s).indicator_value = c.value;
    RedrawScreen();
    for (int32_t x = 4; x < 14; ++x) EXPECT_EQ(At(x, 2), 212) << "bottom row";
    for (int32_t y = 3; y < 7; ++y) {
      EXPECT_EQ(At(4, y), 212);
      EXPECT_EQ(At(13, y), 212);
      for (int32_t x = 5; x < 13; ++x) EXPECT_EQ(At(x, y), 100);
    }
    for (int32_t y = 7; y < 10; ++y)
      for (int32_t x = 4; x < 14; ++x)
        EXPECT_EQ(At(x, y), x - 4 < c.filled ? c.bar : 223) << c.value << " at " << x << "," << y;
  }
}

TEST_F(RendererTest, IndicatorIsDrawnInsideTheClippedPictureOnly) {
  struct Case {
    int32_t px, py, w, h;
    bool drawn;
    int32_t x0, y0, x1, y1;  // expected bar rectangle
  } cases[] = {
      {-4, 0, 10, 8, true, 0, 0, 6, 8},   // cut on the left: six columns
      {0, -3, 10, 8, true, 0, 0, 10, 5},  // five rows left
      {0, -4, 10, 8, false, 0, 0, 0, 0},  // four rows: too low for a bar
      {-8, 0, 10, 8, false, 0, 0, 0, 0},  // two columns: too narrow
  };
  for (const Case& c : cases) {
    ClearProgramStacks();
    ReleaseScreen();
    MakeScene(3, 2, SolidIcon(0));
    const int32_t s = AddSprite(SolidPicture(c.w, c.h, 100), 1, c.px, c.py);
    Sprite(s).indicator_on = true;
    Sprite(s).indicator_value = 1.0;
    RedrawScreen();
    if (!c.drawn) {
      EXPECT_EQ(At(0, 0), 100) << c.px << "," << c.py;
      continue;
    }
    for (int32_t x = c.x0; x < c.x1; ++x) {
      EXPECT_EQ(At(x, c.y0), 212);
      EXPECT_EQ(At(x, c.y1 - 1), 80);
    }
    EXPECT_EQ(At(c.x1 - 1, c.y0 + 1), 212);
    EXPECT_EQ(At(c.x1, c.y0 + 1), 223);  // beyond the picture: the layer
  }
}

// ---- the sprite's picture -------------------------------------------------------

TEST_F(RendererTest, PendingPhaseIsAppliedWhenTheSpriteStandsStill) {
  struct Case {
    const char* name;
    bool moving;
    bool standing_list;
    int32_t timer;
    int32_t pending;
    uint8_t shown;
    int32_t phase_after;
    int32_t pending_after;
  } cases[] = {
      {"standing", false, false, 0, 2, 72, 2, -1},
      {"moving", true, false, 0, 2, 70, 0, 2},
      {"in the standing list", false, true, 0, 2, 70, 0, 2},
      {"timer running", false, false, 3, 2, 70, 0, 2},
      {"pending beyond the phases", false, false, 0, 3, 70, 0, 3},
      {"no pending phase", false, false, 0, -1, 70, 0, -1},
  };
  for (const Case& c : cases) {
    ClearProgramStacks();
    ReleaseScreen();
    MakeScene(3, 2, SolidIcon(0));
    SpriteValue value(3, 1);
    for (int32_t f = 0; f < 3; ++f)
      value.MutablePictureAt(f) = SolidPicture(8, 8, static_cast<uint8_t>(70 + f));
    const int32_t index = Stacks.sprites.PushValue(value);
    SpriteEntry& s = Sprite(index);
    s.visible = true;
    s.moving = c.moving;
    s.in_standing_list = c.standing_list;
    s.phase_timer = c.timer;
    s.pending_phase = c.pending;
    AddToVisibleList(index);
    RedrawScreen();
    EXPECT_EQ(At(3, 3), c.shown) << c.name;
    EXPECT_EQ(Sprite(index).phase, c.phase_after) << c.name;
    EXPECT_EQ(Sprite(index).pending_phase, c.pending_after) << c.name;
  }
}

TEST_F(RendererTest, SpriteHiddenAfterJoiningTheDrawListIsNotDrawn) {
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t, int32_t) -> uint8_t { return 223; });
  const int32_t s = AddSprite(SolidPicture(8, 8, 33), 1, 0, 0);
  RedrawScreen();
  ASSERT_EQ(At(1, 1), 33);
  StepSprite(s, 40, 0);
  // Hidden as the sprite commands do it: marked, then off the lists.
  MarkSprite(Sprite(s));
  Sprite(s).visible = false;
  RemoveFromVisibleList(s);
  RedrawScreen();
  EXPECT_EQ(At(41, 1), 223);
  EXPECT_EQ(At(1, 1), 223);
  EXPECT_FALSE(Sprite(s).in_draw_list);
}

// ---- redraw and blit --------------------------------------------------------------

TEST_F(RendererTest, RedrawBlitsOnlyWhatChanged) {
  WindowState.shown = false;
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t x, int32_t y) { return static_cast<uint8_t>(2 + (x + y) % 200); });
  RedrawCountdown = 1;

  // The first redraw shows the window, which paints the whole screen.
  RedrawScreen();
  EXPECT_TRUE(WindowState.shown);
  ASSERT_EQ(host_.blit_count(), 1u);
  const HeadlessHost::CapturedFrame& frame = host_.latest_frame();
  EXPECT_EQ(frame.width, 96);
  EXPECT_EQ(frame.height, 64);
  EXPECT_EQ(frame.pixels, Frame());
  EXPECT_EQ(frame.pixels, Pixels(Screen.layer, Screen.layer + Screen.pixel_count()));
  EXPECT_EQ(frame.changed_x1, 96);
  EXPECT_EQ(frame.changed_y1, 64);
  EXPECT_EQ(frame.palette[4 * 212 + 2], 255);  // white in the palette handed over
  EXPECT_TRUE(Screen.changed.IsEmpty());
  EXPECT_EQ(RedrawCountdown, kRedrawInterval);

  // Nothing dirty: nothing to blit.
  RedrawScreen();
  EXPECT_EQ(host_.blit_count(), 1u);

  // Tile (2, 1), the top-right one: screen rows 0..31 from the top.
  Screen.LayerAt(70, 40) = 9;
  MarkTiles(70, 40, 70, 40);
  RedrawScreen();
  ASSERT_EQ(host_.blit_count(), 2u);
  EXPECT_EQ(host_.latest_frame().changed_x0, 64);
  EXPECT_EQ(host_.latest_frame().changed_x1, 96);
  EXPECT_EQ(host_.latest_frame().changed_y0, 0);
  EXPECT_EQ(host_.latest_frame().changed_y1, 32);
  EXPECT_EQ(host_.latest_frame().pixels[40 * 96 + 70], 9);
}

int console_captions = 0;
int window_changes = 0;

TEST_F(RendererTest, ConsoleModeAndHiddenGraphicsComposeNothing) {
  MakeScene(3, 2, SolidIcon(0));
  WindowHooks.apply_console_caption = [] { ++console_captions; };
  WindowHooks.apply_window_changes = [] { ++window_changes; };
  console_captions = 0;
  window_changes = 0;

  WindowState.console_mode = true;
  RedrawScreen();
  EXPECT_EQ(console_captions, 1);
  EXPECT_EQ(window_changes, 0);
  EXPECT_EQ(Screen.dirty[0], 1) << "nothing composed";
  EXPECT_EQ(host_.blit_count(), 0u);

  WindowState.console_mode = false;
  WindowState.graphics_hidden = true;
  SetChangedRectToWholeBuffer();
  RedrawScreen();
  EXPECT_EQ(window_changes, 1);
  EXPECT_EQ(Screen.dirty[0], 1);
  EXPECT_EQ(host_.blit_count(), 0u);

  WindowState.graphics_hidden = false;
  RedrawScreen();
  EXPECT_EQ(window_changes, 2);
  EXPECT_EQ(Screen.dirty[0], 0);
  EXPECT_EQ(host_.blit_count(), 1u);
}

TEST_F(RendererTest, MessageLoopRedrawRunsTheRenderer) {
  MakeScene(3, 2, SolidIcon(44));  // SetupScreen installs the hook
  RedrawCountdown = 0;
  Redraw();
  EXPECT_EQ(host_.blit_count(), 1u);
  EXPECT_EQ(host_.latest_frame().pixels[0], 44);
  EXPECT_EQ(RedrawCountdown, kRedrawInterval);
}

// ---- dialog mode: controls covering the screen --------------------------------------

void CollectPiece(const ClientRect& piece, void* context) {
  static_cast<std::vector<ClientRect>*>(context)->push_back(piece);
}

// Area of the pieces, and that no piece meets a control or leaves the rectangle.
int64_t CoveredArea(const std::vector<ClientRect>& pieces, const ClientRect& rect,
                    const std::vector<ClientRect>& controls) {
  int64_t area = 0;
  for (const ClientRect& p : pieces) {
    EXPECT_FALSE(p.IsEmpty());
    EXPECT_GE(p.left, rect.left);
    EXPECT_LE(p.right, rect.right);
    EXPECT_GE(p.top, rect.top);
    EXPECT_LE(p.bottom, rect.bottom);
    for (const ClientRect& c : controls) {
      const bool meets =
          p.left < c.right && c.left < p.right && p.top < c.bottom && c.top < p.bottom;
      EXPECT_FALSE(meets);
    }
    area += int64_t{p.right - p.left} * (p.bottom - p.top);
  }
  return area;
}

TEST(SplitAroundControlsTest, PiecesCoverTheRectangleLessTheControls) {
  const ClientRect rect{0, 0, 100, 80};
  struct Case {
    const char* name;
    std::vector<ClientRect> controls;
    int64_t area;
    size_t pieces;
  } cases[] = {
      {"no control", {}, 8000, 1},
      {"control outside", {{200, 0, 300, 10}}, 8000, 1},
      {"control in the middle", {{10, 20, 30, 40}}, 8000 - 400, 4},
      {"control on the top-left corner", {{-5, -5, 10, 10}}, 8000 - 100, 2},
      {"control covering all", {{-1, -1, 101, 81}}, 0, 0},
      {"two controls", {{10, 20, 30, 40}, {50, 0, 60, 80}}, 8000 - 400 - 800, 0},
      {"overlapping controls", {{10, 10, 30, 30}, {20, 20, 40, 40}}, 8000 - 400 - 400 + 100, 0},
  };
  for (const Case& c : cases) {
    std::vector<ClientRect> pieces;
    SplitAroundControls(rect, c.controls, CollectPiece, &pieces);
    EXPECT_EQ(CoveredArea(pieces, rect, c.controls), c.area) << c.name;
    if (c.pieces != 0 || c.area == 0) {
      EXPECT_EQ(pieces.size(), c.pieces) << c.name;
    }
  }
}

std::vector<ClientRect> covering;

TEST_F(RendererTest, DialogModeBlitsAroundCoveringControls) {
  MakeScene(3, 2, SolidIcon(0));
  PaintLayer([](int32_t x, int32_t y) { return static_cast<uint8_t>(2 + (x * 7 + y) % 200); });
  covering = {{10, 10, 40, 30}};
  WindowHooks.covering_controls = [] { return std::span<const ClientRect>(covering); };
  // Keep every block the host is given, painted into a client image.
  std::vector<int> client(96 * 64, -1);
  struct Recorder : HeadlessHost {
    std::vector<int>* client;
    void BlitFrame(const FrameBlit& blit) override {
      HeadlessHost::BlitFrame(blit);
      for (int32_t i = 0; i < blit.height; ++i)
        for (int32_t j = 0; j < blit.width; ++j)
          (*client)[(blit.y + i) * 96 + blit.x + j] = blit.top_row[i * blit.stride + j];
    }
  } recorder;
  recorder.client = &client;
  SetCurrentHost(&recorder);
  RedrawScreen();
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 96; ++x) {
      const bool under = x >= 10 && x < 40 && y >= 10 && y < 30;
      const int expected = under ? -1 : At(x, 63 - y);
      ASSERT_EQ(client[y * 96 + x], expected) << x << "," << y;
    }
  EXPECT_EQ(recorder.blit_count(), 4u);
}

}  // namespace
}  // namespace kolvo
