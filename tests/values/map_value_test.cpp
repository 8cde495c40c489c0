/*
 * Checks the map value class directly: its sizes, how cells hold references to icon bodies, and
 * how blocks are copied between maps. Map handles share a body until one of them is written, so
 * many checks compare bodies or reference counts and not just cell contents. The copy tests
 * compute for each cell of the target whether it should have changed and which source cell it
 * should show.
 */
#include "values/map_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "tests/support/value_environments.h"

namespace kolvo {
namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

IconValue IconOfColour(uint8_t colour) {
  IconValue icon;
  // Sets the whole icon to one colour. Each call makes a body of its own, so SameBody can tell two
  // icons apart even where their colours agree.
  std::memset(icon.MutablePixels(), colour, kIconPixels);
  return icon;
}

TEST(MapValue, SidesBelowOneCountAsOne) {
  struct Case {
    int32_t w, h, want_w, want_h;
  };
  // Each side is raised on its own: 0 x 3 becomes 1 x 3. INT_MIN checks that the correction also
  // works at the end of the range.
  const Case cases[] = {{0, 3, 1, 3}, {-5, 2, 1, 2}, {4, 0, 4, 1}, {INT_MIN, -1, 1, 1}, {15, 10, 15, 10}};
  for (const Case& c : cases) {
    MapValue map(c.w, c.h);
    EXPECT_EQ(map.width(), c.want_w) << c.w << " x " << c.h;
    EXPECT_EQ(map.height(), c.want_h) << c.w << " x " << c.h;
    for (int32_t y = 0; y < map.height(); ++y) {
      for (int32_t x = 0; x < map.width(); ++x) EXPECT_TRUE(map.Cell(x, y).icon.IsEmpty());
    }
  }
  MapValue recreated(3, 3);
  recreated.Recreate(-2, 7);
  EXPECT_EQ(recreated.width(), 1);
  EXPECT_EQ(recreated.height(), 7);
}

TEST(MapValue, EmptyMapIsOneCellWithTheEmptyIcon) {
  MapValue map;
  // A default map points at the common empty body and does not get one of its own.
  EXPECT_EQ(map.body(), MapTraits::Empty());
  EXPECT_EQ(map.width(), 1);
  EXPECT_EQ(map.height(), 1);
  EXPECT_TRUE(map.Cell(0, 0).icon.IsEmpty());
  EXPECT_EQ(map.Cell(0, 0).parameter, 0);
}

TEST(MapValue, ClearSharesIconZeroInEveryCellAndReleaseGivesThemBack) {
  const IconValue icon0 = IconOfColour(40);
  // Later counts are relative to this one, so the test does not depend on how many handles the
  // icon already has.
  const int32_t before = icon0.body()->refs;
  {
    MapValue map(4, 3);
    // Clear has to reset parameters as well as icons; without this value the check for 0 below
    // would prove nothing.
    map.MutableCell(2, 1).parameter = 77;
    map.Clear(icon0);
    // One reference for each of the 4 x 3 cells.
    EXPECT_EQ(icon0.body()->refs, before + 12);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        EXPECT_TRUE(map.Cell(x, y).icon.SameBody(icon0));
        EXPECT_EQ(map.Cell(x, y).parameter, 0);
      }
    }
    MapValue copy(map);
    // The copy shares the body until this call; the separate body then holds 12 icon references of
    // its own, which makes 24.
    copy.MakeUnique();  // a second body, its own references
    EXPECT_EQ(icon0.body()->refs, before + 24);
  }
  EXPECT_EQ(icon0.body()->refs, before);
}

TEST(MapValue, NewMapTakesMissingSidesFromMapZero) {
  const MapValue map0(15, 10);
  const IconValue icon0 = IconOfColour(9);
  struct Case {
    int32_t w, h, want_w, want_h;
  };
  const Case cases[] = {{0, 0, 15, 10}, {3, 0, 3, 10}, {-1, 4, 15, 4}, {2, 5, 2, 5}};
  for (const Case& c : cases) {
    MapValue map(7, 7);
    // Kept only to compare addresses. It must not be followed after NewMap, which may have
    // released that body.
    const MapBody* old = map.body();
    map.NewMap(c.w, c.h, map0, icon0);
    EXPECT_NE(map.body(), old);
    EXPECT_EQ(map.width(), c.want_w);
    EXPECT_EQ(map.height(), c.want_h);
    EXPECT_TRUE(map.Cell(c.want_w - 1, c.want_h - 1).icon.SameBody(icon0));
  }
  // Map zero may be the map being made anew.
  MapValue scene(6, 2);
  // Source of the sizes and target are one object here, so the sides 6 and 2 have to be read
  // before the old body is given up.
  scene.NewMap(0, 0, scene, icon0);
  EXPECT_EQ(scene.width(), 6);
  EXPECT_EQ(scene.height(), 2);
}

// Target 5 x 4 filled with parameter -1; source 6 x 3 with parameter
// 100 y + x and one icon per source column.
class CopyBlock : public ::testing::Test {
 protected:
  // The source parameters run from 0 to 205, so -1 marks a target cell that was not written. With
  // a separate icon body per column, SameBody also reveals which column a cell came from.
  CopyBlock() : target(5, 4), source(6, 3) {
    for (int i = 0; i < 6; ++i) column_icons.push_back(IconOfColour(static_cast<uint8_t>(10 + i)));
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) target.MutableCell(x, y).parameter = -1;
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        source.MutableCell(x, y).parameter = 100 * y + x;
        source.MutableCell(x, y).icon = column_icons[x];
      }
    }
  }
  MapValue target;
  MapValue source;
  std::vector<IconValue> column_icons;
};

TEST_F(CopyBlock, ClippingAgainstBothMaps) {
  struct Case {
    const char* what;
    int32_t tx, ty, sx, sy, w, h;
    // The block that lands: target rectangle and the source cell of its corner.
    int32_t rx, ry, rw, rh, from_x, from_y;
  };
  // Cutting the block on one map moves its corner on the other: target x = -2 drops two columns,
  // so copying starts at source column 2. With target -3 and source 3 that shift reaches column 6,
  // the source's width, and nothing is left. The huge block is limited by the target's width and
  // the source's height, giving 5 x 3.
  const Case cases[] = {
      {"inside", 1, 1, 0, 0, 2, 2, 1, 1, 2, 2, 0, 0},
      {"target left of the map", -2, 0, 0, 0, 4, 2, 0, 0, 2, 2, 2, 0},
      {"target below the map", 0, -1, 1, 0, 2, 3, 0, 0, 2, 2, 1, 1},
      {"cut at the target's right", 3, 0, 0, 0, 5, 1, 3, 0, 2, 1, 0, 0},
      {"cut at the target's top", 0, 2, 0, 0, 1, 9, 0, 2, 1, 2, 0, 0},
      {"source left and below", 0, 0, -2, -1, 4, 3, 2, 1, 2, 2, 0, 0},
      {"cut at the source's right and top", 0, 0, 4, 1, 5, 5, 0, 0, 2, 2, 4, 1},
      {"both sides negative", -1, -1, -1, -1, 4, 4, 0, 0, 3, 3, 0, 0},
      {"huge block", 0, 0, 0, 0, INT_MAX, INT_MAX, 0, 0, 5, 3, 0, 0},
      {"target at the width", 5, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
      {"target at the height", 0, 4, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
      {"source at the width", 0, 0, 6, 0, 2, 2, 0, 0, 0, 0, 0, 0},
      {"source at the height", 0, 0, 0, 3, 2, 2, 0, 0, 0, 0, 0, 0},
      {"shifted source past its width", -3, 0, 3, 0, 9, 1, 0, 0, 0, 0, 0, 0},
      {"zero width", 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},
      {"negative height", 0, 0, 0, 0, 2, -1, 0, 0, 0, 0, 0, 0},
      {"target far left", -10, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0},
      {"extreme target", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, 0, 0, 0, 0, 0, 0},
      {"extreme source", 0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapValue t(target);
    t.CopyBlock(c.tx, c.ty, source, c.sx, c.sy, c.w, c.h);
    const bool changed = c.rw > 0;
    // The handle shares its body with target at first. A block that is clipped away entirely must
    // not cause a copy, so the bodies then stay the same.
    EXPECT_EQ(t.SameBody(target), !changed) << "a write makes the target unique, only then";
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const bool inside = x >= c.rx && x < c.rx + c.rw && y >= c.ry && y < c.ry + c.rh;
        const MapCell& cell = t.Cell(x, y);
        if (!inside) {
          EXPECT_EQ(cell.parameter, -1) << x << "," << y;
          EXPECT_TRUE(cell.icon.IsEmpty()) << x << "," << y;
          continue;
        }
        // The distance from the landed corner is the same in both maps, which gives the one source
        // cell to compare with.
        const int32_t from_x = c.from_x + (x - c.rx), from_y = c.from_y + (y - c.ry);
        EXPECT_EQ(cell.parameter, 100 * from_y + from_x) << x << "," << y;
        EXPECT_TRUE(cell.icon.SameBody(column_icons[from_x])) << x << "," << y;
      }
    }
    // The original target is untouched.
    EXPECT_EQ(target.Cell(0, 0).parameter, -1);
  }
}

TEST(MapCopyBlock, WithinOneMapReadsCellsAlreadyWritten) {
  struct Case {
    const char* what;
    int32_t tx, sx, w;
    std::vector<int32_t> want;
    bool through_second_handle;
  };
  // Cells are copied in ascending order. Rightwards, cell 1 receives 0 and is then the source for
  // cell 2, so the first value spreads. Leftwards, each cell is read before it is overwritten, and
  // the last cell keeps its 4.
  const Case cases[] = {
      {"rightwards smears the first cell", 1, 0, 4, {0, 0, 0, 0, 0}, false},
      {"leftwards shifts", 0, 1, 4, {1, 2, 3, 4, 4}, false},
      {"rightwards through a handle on the same body", 1, 0, 4, {0, 0, 0, 0, 0}, true},
      {"leftwards through a handle on the same body", 0, 2, 3, {2, 3, 4, 3, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapValue map(5, 1);
    for (int32_t x = 0; x < 5; ++x) map.MutableCell(x, 0).parameter = x;
    MapValue alias(map);
    if (c.through_second_handle) {
      // The result is the same as with map itself as the source. Reading from the alias's
      // unchanged body would give 0 0 1 2 3 in the rightwards case, so the cells have to come from
      // the body being written.
      map.CopyBlock(c.tx, 0, alias, c.sx, 0, c.w, 1);
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(alias.Cell(x, 0).parameter, x);  // value semantics
    } else {
      map.CopyBlock(c.tx, 0, map, c.sx, 0, c.w, 1);
    }
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(map.Cell(x, 0).parameter, c.want[x]) << x;
  }
}

TEST(MapCopyBlock, CopiedIconsHoldTheirOwnReferences) {
  const IconValue a = IconOfColour(3);
  const int32_t before = a.body()->refs;
  MapValue source(2, 2);
  source.Clear(a);
  {
    MapValue target(3, 3);
    target.CopyBlock(1, 1, source, 0, 0, 2, 2);
    // Four cells in the source and four in the target hold the icon.
    EXPECT_EQ(a.body()->refs, before + 8);
    // Clearing the source gives back its four references only; the target's must stay.
    source.Clear(IconValue());  // the copies keep `a` alive on their own
    EXPECT_EQ(a.body()->refs, before + 4);
    EXPECT_TRUE(target.Cell(2, 2).icon.SameBody(a));
  }
  EXPECT_EQ(a.body()->refs, before);
}

}  // namespace
}  // namespace kolvo
