/*
 * Checks how the global screen state is sized from map 0 and how changed areas are recorded in it,
 * per tile and as one rectangle. A typical test puts a map into the program stacks, calls
 * SetupScreen so that the buffers exist, clears the dirty bytes, runs one marking call and
 * compares the dirty tiles with a set of (column, row) pairs. Stacks, Screen, Zoom and ScreenHooks
 * are shared by the whole process, so the fixture resets what it changes before and after each
 * test.
 */
#include "display/frame_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "values/palette.h"
#include "display/renderer.h"
#include "display/zoom.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "tests/support/value_environments.h"
#include "values/program_stacks.h"
#include "values/sprite_value.h"

namespace kolvo {
namespace {

// The pointer exists so that its initialiser runs before main and registers the environment. The
// test framework takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

using Tile = std::pair<int32_t, int32_t>;

class FrameBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearProgramStacks();
    ReleaseScreen();
    ScreenHooks = ScreenSizeHooks{};
  }
  void TearDown() override {
    ReleaseScreen();
    ClearProgramStacks();
    ScreenHooks = ScreenSizeHooks{};
  }
  // Map 0 becomes a w x h map (the MapStack holds it alone).
  void UseMap(int32_t w, int32_t h) {
    // Set needs an existing entry, so the first call pushes and later calls replace index 0. The
    // screen does not follow by itself: a test still has to call SetupScreen or MainMapAssigned.
    if (Stacks.maps.length() == 0) {
      Stacks.maps.PushValue(MapValue(w, h));
    } else {
      Stacks.maps.Set(0, MapValue(w, h));
    }
  }
  // One byte per tile, so the length is the tile count and not the pixel count. Call it after
  // SetupScreen, which provides the array.
  void ClearDirty() { std::memset(Screen.dirty, 0, static_cast<size_t>(Screen.tile_count())); }
  std::set<Tile> DirtyTiles() const {
    std::set<Tile> tiles;
    // The dirty bytes lie row by row. On a map 4 tiles wide, byte 5 is row 1, column 1, and enters
    // the set as {1, 1}.
    for (int32_t r = 0; r < Screen.map_height; ++r)
      for (int32_t c = 0; c < Screen.map_width; ++c)
        if (Screen.dirty[r * Screen.map_width + c] != 0) tiles.insert({c, r});
    return tiles;
  }
  bool LayerIsAll(uint8_t value) const {
    for (int64_t i = 0; i < Screen.pixel_count(); ++i)
      if (Screen.layer[i] != value) return false;
    return true;
  }
  std::set<Tile> AllTiles() const {
    std::set<Tile> tiles;
    for (int32_t r = 0; r < Screen.map_height; ++r)
      for (int32_t c = 0; c < Screen.map_width; ++c) tiles.insert({c, r});
    return tiles;
  }
};

TEST_F(FrameBufferTest, SetupScreenTakesTheSizeOfMapZero) {
  // No map at all: the empty map's single tile.
  EXPECT_TRUE(SetupScreen());
  // One tile is 32 x 32 pixels, which is also why the 3 x 2 map below gives 96 x 64.
  EXPECT_EQ(Screen.width, 32);
  EXPECT_EQ(Screen.height, 32);

  UseMap(3, 2);
  EXPECT_TRUE(SetupScreen());
  EXPECT_EQ(Screen.map_width, 3);
  EXPECT_EQ(Screen.map_height, 2);
  EXPECT_EQ(Screen.width, 96);
  EXPECT_EQ(Screen.height, 64);
  EXPECT_TRUE(LayerIsAll(kLayerFill));
  EXPECT_EQ(DirtyTiles(), AllTiles());

  // The same size again keeps the drawing layer and marks everything.
  Screen.LayerAt(5, 6) = 40;
  // A non-zero offset is set first, so that the zeros expected below prove that a call with an
  // unchanged size still resets it.
  SetDisplayOffset(7, 9);
  ClearDirty();
  UseMap(3, 2);
  EXPECT_FALSE(SetupScreen());
  EXPECT_EQ(Screen.LayerAt(5, 6), 40);
  EXPECT_EQ(DirtyTiles(), AllTiles());
  EXPECT_EQ(Zoom.offset_x, 0);
  EXPECT_EQ(Zoom.offset_y, 0);

  // Larger: new buffers, black again.
  UseMap(5, 4);
  EXPECT_TRUE(SetupScreen());
  // 5 * 32 = 160 and 4 * 32 = 128, so 20480 pixels. The capacity may be larger than the pixel
  // count, never smaller.
  EXPECT_EQ(Screen.pixel_count(), 160 * 128);
  EXPECT_GE(Screen.pixel_capacity, 160 * 128);
  EXPECT_TRUE(LayerIsAll(kLayerFill));
  EXPECT_EQ(DirtyTiles(), AllTiles());

  // Smaller: the buffers stay, the layer is cleared for the new size.
  Screen.LayerAt(0, 0) = 40;
  // The 2 x 3 map needs 64 * 96 = 6144 pixels, which fit the 20480 already held, so the pointer
  // must stay the same. The pixel set to 40 shows that the layer is cleared all the same.
  const uint8_t* layer = Screen.layer;
  UseMap(2, 3);
  EXPECT_TRUE(SetupScreen());
  EXPECT_EQ(Screen.layer, layer);
  EXPECT_EQ(Screen.pixel_capacity, 160 * 128);
  EXPECT_EQ(Screen.width, 64);
  EXPECT_EQ(Screen.height, 96);
  EXPECT_TRUE(LayerIsAll(kLayerFill));
  // The tables follow the buffer (zoom 1: the display is the buffer).
  EXPECT_EQ(Zoom.display_width, 64);
  EXPECT_EQ(Zoom.display_height, 96);
}

TEST_F(FrameBufferTest, MarkTilesCoversEveryTileHoldingAPixel) {
  UseMap(4, 3);
  SetupScreen();
  struct Case {
    const char* name;
    int64_t x0, y0, x1, y1;
    std::set<Tile> expected;
  } cases[] = {
      {"one pixel", 40, 10, 40, 10, {{1, 0}}},
      {"the last pixel of a tile", 31, 31, 31, 31, {{0, 0}}},
      {"both ends count", 31, 31, 32, 32, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      // Division toward zero: -5 div 32 is 0, -40 div 32 is -1, then limited.
      {"left of the map", -5, 0, -5, 0, {{0, 0}}},
      {"far left", -40, 0, -33, 0, {{0, 0}}},
      {"beyond the top right", 100, 80, 5000, 9000, {{3, 2}}},
      {"everything",
       -1000,
       -1000,
       1000,
       1000,
       {{0, 0},
        {1, 0},
        {2, 0},
        {3, 0},
        {0, 1},
        {1, 1},
        {2, 1},
        {3, 1},
        {0, 2},
        {1, 2},
        {2, 2},
        {3, 2}}},
      {"reversed corners mark nothing", 60, 60, 10, 10, {}},
  };
  for (const Case& c : cases) {
    ClearDirty();
    // Corners are inclusive pixels, divided by 32 and then limited to the map. For 100, 80 the
    // first tile is already {3, 2}, the last one, and the far corner is limited to it as well.
    MarkTiles(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(DirtyTiles(), c.expected) << c.name;
  }
}

TEST_F(FrameBufferTest, MarkSpriteUsesTheFirstPictureFromThePositionToItsFarEdge) {
  UseMap(4, 3);
  SetupScreen();
  SpriteValue value(2, 1);
  PictureValue first;
  first.CreateWithSize(2, 2);
  std::memset(first.MutablePixels(), 5, 4);
  PictureValue second;
  // Much larger than the first picture on purpose: if its size were used, the marks from x = 31
  // would run to column 3 instead of column 1.
  second.CreateWithSize(100, 100);
  value.MutablePictureAt(0) = first;
  value.MutablePictureAt(1) = second;
  SpriteEntry sprite(value);
  sprite.phase = 1;  // the size is the first picture's whatever the phase
  sprite.pixel_x = 31;
  sprite.pixel_y = 62;
  ClearDirty();
  MarkSprite(sprite);
  EXPECT_TRUE(DirtyTiles().empty()) << "an invisible sprite marks nothing";
  sprite.visible = true;
  MarkSprite(sprite);
  // Pixels 31..33 and 62..64: columns 0..1, rows 1..2.
  EXPECT_EQ(DirtyTiles(), (std::set<Tile>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  // A 2 x 2 picture at 30, 30 still reaches 32 with its far edge.
  ClearDirty();
  sprite.pixel_x = 30;
  sprite.pixel_y = 30;
  MarkSprite(sprite);
  EXPECT_EQ(DirtyTiles(), (std::set<Tile>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST_F(FrameBufferTest, ChangedRectangle) {
  UseMap(3, 2);
  SetupScreen();
  // The empty rectangle has its low corner at the buffer size and its high corner at 0, so the
  // first extension replaces all four sides by plain minimum and maximum.
  ResetChangedRect();
  EXPECT_TRUE(Screen.changed.IsEmpty());
  EXPECT_EQ(Screen.changed.x0, 96);
  EXPECT_EQ(Screen.changed.y0, 64);
  EXPECT_EQ(Screen.changed.x1, 0);
  EXPECT_EQ(Screen.changed.y1, 0);
  ExtendChangedRect(10, 20, 30, 25);
  ExtendChangedRect(5, 22, 12, 40);
  // The union of both calls: min(10, 5) = 5, min(20, 22) = 20, max(30, 12) = 30, max(25, 40) = 40.
  EXPECT_EQ(Screen.changed.x0, 5);
  EXPECT_EQ(Screen.changed.y0, 20);
  EXPECT_EQ(Screen.changed.x1, 30);
  EXPECT_EQ(Screen.changed.y1, 40);
  EXPECT_FALSE(Screen.changed.IsEmpty());
  SetChangedRectToWholeBuffer();
  EXPECT_EQ(Screen.changed.x0, 0);
  EXPECT_EQ(Screen.changed.y0, 0);
  EXPECT_EQ(Screen.changed.x1, 96);
  EXPECT_EQ(Screen.changed.y1, 64);
}

TEST_F(FrameBufferTest, SpriteClipSidesAreLimitedAndAChangeMarksEverything) {
  UseMap(3, 2);
  SetupScreen();
  EXPECT_EQ(SpriteClipSide(ClipSide::kLeft), 0);
  EXPECT_EQ(SpriteClipSide(ClipSide::kBottom), 0);
  EXPECT_EQ(SpriteClipSide(ClipSide::kRight), kClipLimit);
  EXPECT_EQ(SpriteClipSide(ClipSide::kTop), kClipLimit);
  struct Case {
    ClipSide side;
    int64_t pixels;
    int32_t stored;
    bool marks;
  } cases[] = {
      {ClipSide::kLeft, 64, 64, true},
      {ClipSide::kLeft, 64, 64, false},                 // unchanged
      {ClipSide::kRight, 40000000, kClipLimit, false},  // limited: still the default
      {ClipSide::kBottom, -50000000, -kClipLimit, true},
      {ClipSide::kTop, -3, -3, true},
  };
  // The cases build on each other: the second one marks nothing because the first has already
  // stored 64 for the left side.
  for (const Case& c : cases) {
    ClearDirty();
    SetSpriteClipSide(c.side, c.pixels);
    EXPECT_EQ(SpriteClipSide(c.side), c.stored) << c.pixels;
    EXPECT_EQ(DirtyTiles(), c.marks ? AllTiles() : std::set<Tile>{}) << c.pixels;
  }
}

int resized_calls = 0;
int zoom_calls = 0;

TEST_F(FrameBufferTest, AssigningMapZeroSetsUpTheScreenAndTellsTheWindow) {
  HeadlessHost host;
  SetCurrentHost(&host);
  // The hooks capture nothing, so they count in variables at namespace scope. These are zeroed
  // here because they outlive a single run of the test.
  ScreenHooks.resized = [] { ++resized_calls; };
  ScreenHooks.update_zoom = [] { ++zoom_calls; };
  resized_calls = 0;
  zoom_calls = 0;
  struct Step {
    int32_t w, h;
    // Running totals, not calls per step. The repeated 3 x 2 map leaves the resize count at 1 but
    // raises the zoom count to 2.
    int resized, zoomed;
  } steps[] = {{3, 2, 1, 1}, {3, 2, 1, 2}, {4, 2, 2, 3}};
  for (const Step& s : steps) {
    UseMap(s.w, s.h);
    // Emptied first, so that the full extent checked below must come from MainMapAssigned.
    ResetChangedRect();
    MainMapAssigned();
    EXPECT_EQ(resized_calls, s.resized);
    EXPECT_EQ(zoom_calls, s.zoomed);
    EXPECT_EQ(Screen.changed.x1, s.w * 32);
    EXPECT_EQ(Screen.changed.y1, s.h * 32);
  }
  // The screen is now what the message loop's redraw shows.
  WindowState = RedrawWindowState{};
  WindowState.shown = true;
  Redraw();
  EXPECT_EQ(host.blit_count(), 1u);
  EXPECT_EQ(host.latest_frame().width, 128);
  // The host is local to this test, so the global pointer to it is dropped before it goes out of
  // scope.
  SetCurrentHost(nullptr);
}

}  // namespace
}  // namespace kolvo
