// The five flag bits above the three number fields of a cell parameter, as
// logical elements: of a cell of any map (558 .. 562) and of the scene cell
// under each predefined sprite (266 .. 275).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "values/program_stacks.h"
#include "values/value_bindings.h"

namespace kolvo {
namespace {

using test::Code;
using test::Element;
using test::Num;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

Element L(int code, std::vector<Element> operands) {
  return test::CallIn(ValueBindingGroups(), code, CodeType::kLogic, std::move(operands));
}
bool RunLogic(const Element& element) { return Code(element).Logic() != 0; }

// Bits 27 .. 31 of a parameter from the five flags, the fields below all set
// so that a flag read from the wrong bit shows.
int32_t WithFlags(uint32_t flags) {
  return static_cast<int32_t>((flags << 27) | 0x07FFFFFFu);
}

class CellFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Stacks.icons.PushNew();
    MapValue scene(4, 3);
    scene.MutableCell(1, 2).parameter = WithFlags(0b10110);  // bits 28, 29, 31
    scene.MutableCell(3, 0).parameter = WithFlags(0b00001);  // bit 27
    scene.MutableCell(0, 0).parameter = 0x07FFFFFF;          // only the fields
    Stacks.maps.PushValue(scene);
    Stacks.sprites.PushNew();
    Stacks.sprites.PushNew();
  }
  void TearDown() override { ClearProgramStacks(); }
};

struct CellCase {
  double x, y;
  uint32_t want;  // the five flags, bit 27 lowest
};

TEST_F(CellFlagTest, FlagsOfAMapCell) {
  MapValue map(2, 2);
  map.MutableCell(1, 1).parameter = WithFlags(0b11111);
  map.MutableCell(0, 1).parameter = WithFlags(0b01000);  // bit 30
  map.MutableCell(1, 0).parameter = static_cast<int32_t>(0x80000000u);  // bit 31 alone
  const CellCase cases[] = {
      {1, 1, 0b11111}, {0, 1, 0b01000}, {1, 0, 0b10000}, {0, 0, 0},     {0.6, 1.4, 0b11111}, {0.4, 0.5, 0},
      {2, 1, 0},       {1, 2, 0},       {-1, 0, 0},      {0, -0.6, 0}, {-0.4, 1.4, 0b01000},
  };
  for (const CellCase& c : cases) {
    for (int bit = 0; bit < 5; ++bit) {
      const int code = 558 + bit;
      EXPECT_EQ(RunLogic(L(code, {test::Map(map), Num(c.x), Num(c.y)})), ((c.want >> bit) & 1) != 0)
          << code << " at " << c.x << ", " << c.y;
    }
  }
}

TEST_F(CellFlagTest, FlagsUnderThePredefinedSprites) {
  const CellCase cases[] = {
      {1, 2, 0b10110}, {0.6, 1.5, 0b10110}, {3, 0, 0b00001}, {0, 0, 0},
      {4, 0, 0},       {0, 3, 0},           {-1, 2, 0},
  };
  for (int sprite = 0; sprite < 2; ++sprite) {
    for (const CellCase& c : cases) {
      SpriteEntry& entry = *Stacks.sprites.At(sprite);
      SpriteEntry& other = *Stacks.sprites.At(1 - sprite);
      entry.target_x = c.x;
      entry.target_y = c.y;
      other.target_x = 1;  // the other sprite stands on every flag of its own
      other.target_y = 2;
      if (c.x == 1 && c.y == 2) other.target_x = 0;
      for (int bit = 0; bit < 5; ++bit) {
        const int code = 266 + 2 * bit + sprite;
        EXPECT_EQ(RunLogic(L(code, {})), ((c.want >> bit) & 1) != 0)
            << code << " at " << c.x << ", " << c.y;
      }
    }
  }
}

}  // namespace
}  // namespace kolvo
