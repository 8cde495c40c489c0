// The definition passes: tree information, list groups, frame offsets and
// sprite propagation, checked on small GLOBAL and LOCAL trees with the
// stacks filled as the loader leaves them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "program/compiler.h"
#include "base/container.h"
#include "tests/program/program_tree_builder.h"
#include "tests/program/test_container_writer.h"
#include "values/program_stacks.h"

namespace kolvo::test {
namespace {

using DefinitionPassesTest = CompilerTest;

// Function codes for the items of the small trees below. Def also gives an item a data index, the
// entry on its type's stack that holds its initial value.
constexpr int kGroup = 1;
constexpr int kList = 56;
constexpr int kSize = 255;
constexpr int kIndex = 256;
constexpr int kStep = 257;
constexpr int kReal = 43;
constexpr int kText = 51;
constexpr int kBool = 63;
constexpr int kSprite = 49;
constexpr int kFunction = 47;

TEST_F(DefinitionPassesTest, TreeInformationFollowsTheChildAndSiblingFlags) {
  // r0 { a { b { c } } d }  r1 { e }  r2: c closes two levels at once.
  Load({},
       {},
       {E(kGroup, {E(kGroup, {E(kGroup, {E(17)})}), E(18)}), E(kGroup, {E(19)}), E(20)});
  struct Expected {
    int32_t parent, subtree_size;
  };
  // Items are numbered depth first and a subtree size counts the item itself, so j plus its size
  // is the next item outside the subtree: a is 1 with size 3, which leads to d at 4, and r0 with
  // size 5 leads to r1 at 5.
  const std::vector<Expected> expected = {
      {-1, 5}, {0, 3}, {1, 2}, {2, 1}, {0, 1}, {-1, 2}, {5, 1}, {-1, 1},
  };
  ASSERT_EQ(Compiler.program.count, static_cast<int32_t>(expected.size()));
  for (size_t j = 0; j < expected.size(); ++j) {
    SCOPED_TRACE("item " + std::to_string(j));
    EXPECT_EQ(Compiler.program.info[j].parent, expected[j].parent);
    EXPECT_EQ(Compiler.program.info[j].subtree_size, expected[j].subtree_size);
    // The passes tested here run before code is generated, so no item has a position yet.
    EXPECT_EQ(Compiler.program.info[j].code_position, -1);
  }
}

TEST_F(DefinitionPassesTest, ASubtreeCutOffByTheRecordCountEndsWithTheSection) {
  // The last item announces children and a sibling that never come.
  Load({}, {}, {E(kGroup, {E(17), E(18).Force(kItemHasChildren)})});
  EXPECT_EQ(Compiler.program.count, 3);
  // The root's size stops at the three records that exist; the child announced by item 2 is not
  // counted, which leaves that item a subtree of 1.
  EXPECT_EQ(Compiler.program.info[0].subtree_size, 3);
  EXPECT_EQ(Compiler.program.info[2].subtree_size, 1);
}

TEST_F(DefinitionPassesTest, ValueIndexStartsAsTheDataIndex) {
  Stacks.numbers.PushValue(1.0);
  Stacks.numbers.PushValue(2.0);
  // The data indices run against the order of the items, so an index taken from the item's place
  // in the tree would be noticed. The -1 fields mean that an item has no list and no place in a
  // frame.
  Load({Def(kReal, 1).Tag("x"), Def(kReal, 0).Tag("y")}, {}, {});
  EXPECT_EQ(GlobalInfo("x").value_index, 1);
  EXPECT_EQ(GlobalInfo("y").value_index, 0);
  EXPECT_EQ(GlobalInfo("x").list_index, -1);
  EXPECT_EQ(GlobalInfo("x").local_offset, -1);
}

TEST_F(DefinitionPassesTest, ListSizeIsRoundedAndClamped) {
  struct Case {
    std::string name_text;  // the size item's name
    std::string digits;     // or its digit children
    int32_t size;
  };
  // The result stays within 1 to 1048576. 2.5 rounds up to 3, 0.3 rounds to 0 and is raised to 1,
  // and text that does not read as a number, such as "abc" or "0,5", gives 1 as well.
  const std::vector<Case> cases = {
      {"0.3", "", 1},       {"5000000", "", 1048576}, {"2.5", "", 3},  {"-4", "", 1},
      {"7", "", 7},         {"", "2.4", 2},           {"", "1E2", 100}, {"abc", "", 1},
      {"0,5", "", 1},       {"1048576", "", 1048576}, {"", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size text '" + c.name_text + "' digits '" + c.digits + "'");
    // Compiler state and value stacks outlive a Load, so both are reset per case; otherwise the
    // list would not get index 0 again.
    ResetCompiler();
    ClearProgramStacks();
    Stacks.numbers.PushValue(9.0);
    Stacks.texts.PushValue(TextValue::FromString(c.name_text.c_str()));
    Node size = c.digits.empty() ? E(kSize).Name(0) : Digits(c.digits);
    // Set for both forms, so a node built from digits also becomes a size item and names text 0.
    // That text is empty in the digit cases, which leaves the children to decide.
    size.item.func_code = kSize;
    size.item.name_index = 0;
    Load({E(kList, {size, Def(kReal, 0).Tag("x")}).Tag("group")}, {}, {});
    const int32_t g = GlobalInfo("group").list_index;
    ASSERT_EQ(g, 0);
    EXPECT_EQ(Stacks.lists.Get(g).size, c.size);
  }
  // Without a size item the list has one element.
  ResetCompiler();
  ClearProgramStacks();
  Load({E(kList, {E(kReal)}).Tag("group")}, {}, {});
  EXPECT_EQ(Stacks.lists.Get(0).size, 1);
}

TEST_F(DefinitionPassesTest, GlobalListsOwnTheirElements) {
  Stacks.numbers.PushValue(2.5);  // the list's initial value
  Stacks.numbers.PushValue(8.0);  // a scalar after it
  Stacks.bools.PushValue(1);
  Stacks.texts.PushValue(TextValue::FromString("4"));
  Stacks.texts.PushValue(TextValue::FromString("word"));
  // Load hands back the range of texts the global lists added; the same range is also kept in
  // Compiler, and both are checked below.
  const GlobalTextListRange range =
      Load({E(kList,
              {E(kSize).Name(0), Def(kReal, 0).Tag("numbers"), Def(kText, 1).Tag("texts"),
               Def(kBool, 0).Tag("bools")})
                .Tag("group"),
            Def(kReal, 1).Tag("scalar"),
            // A list of one element keeps its definition's own entry.
            E(kList, {Def(kReal, 1).Tag("single")})},
           {}, {});

  EXPECT_EQ(Stacks.lists.length(), 2);
  EXPECT_EQ(Stacks.lists.Get(0).size, 4);
  EXPECT_EQ(GlobalInfo("numbers").value_index, 2);
  // Two entries were pushed by hand and the list of 4 appends its own copies of the initial value,
  // so it occupies 2 to 5 and the length becomes 6. Entries 0 and 1 stay in place, which keeps the
  // scalar's index valid.
  ASSERT_EQ(Stacks.numbers.length(), 6);
  for (int k = 2; k < 6; ++k) EXPECT_EQ(Stacks.numbers.Get(k), 2.5);
  EXPECT_EQ(GlobalInfo("texts").value_index, 2);
  ASSERT_EQ(Stacks.texts.length(), 6);
  for (int k = 2; k < 6; ++k) EXPECT_TRUE(Stacks.texts.Get(k).EqualsString("word"));
  EXPECT_EQ(Stacks.bools.length(), 5);

  // The global text lists lie between the two recorded lengths.
  EXPECT_EQ(range.begin, 2);
  // The end is exclusive: texts 2 to 5 belong to the list, while the size text and the initial
  // "word" lie before it.
  EXPECT_EQ(range.end, 6);
  EXPECT_EQ(Compiler.global_text_lists.begin, 2);
  EXPECT_EQ(Compiler.global_text_lists.end, 6);

  EXPECT_EQ(GlobalInfo("scalar").value_index, 1);
  EXPECT_EQ(GlobalInfo("scalar").list_index, -1);
  // The one-element list still gets a descriptor, number 1, but appends no values, so its member
  // goes on using entry 1.
  EXPECT_EQ(GlobalInfo("single").value_index, 1);
  EXPECT_EQ(GlobalInfo("single").list_index, 1);
  EXPECT_EQ(GlobalInfo("group").list_index, 0);
}

TEST_F(DefinitionPassesTest, InitialIndexAndStepOfAList) {
  struct Case {
    double index_value, step_value;
    int32_t index, step;
  };
  // Size 5. The index rounds half away from zero and is reduced into the
  // list; the step rounds to nearest even and is kept as it is.
  const std::vector<Case> cases = {
      {7, 1, 2, 1},     {-1, -7, 4, -7},  {2.5, 2.5, 3, 2},   {-2.5, 3.5, 2, 4},
      {4.4, -0.5, 4, 0}, {1e12, 1e12, 2, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index_value) + " / " + std::to_string(c.step_value));
    ResetCompiler();
    ClearProgramStacks();
    // The order matters: entry 0 is the element's initial value, 1 the starting index and 2 the
    // step, as the data indices in the tree refer to them.
    Stacks.numbers.PushValue(0.0);
    Stacks.numbers.PushValue(c.index_value);
    Stacks.numbers.PushValue(c.step_value);
    Stacks.texts.PushValue(TextValue::FromString("5"));
    Load({E(kList, {E(kSize).Name(0), Def(kIndex, 1), Def(kStep, 2), Def(kReal, 0)})}, {}, {});
    EXPECT_EQ(Stacks.lists.Get(0).index, c.index);
    EXPECT_EQ(Stacks.lists.Get(0).step, c.step);
    EXPECT_EQ(Stacks.lists.Get(0).reserved, 0);
  }
}

TEST_F(DefinitionPassesTest, SwitchedOffGroupsMakeNoListAndNestedGroupsJoinTheOuterOne) {
  Stacks.numbers.PushValue(1.0);
  Stacks.texts.PushValue(TextValue::FromString("3"));
  Load({E(kList, {Def(kReal, 0).Tag("off")}).Flags(0x10),
        E(kList, {E(kSize).Name(0), E(kList, {Def(kReal, 0).Tag("inner")}).Tag("nested")})},
       {}, {});
  EXPECT_EQ(Stacks.lists.length(), 1);
  EXPECT_EQ(GlobalInfo("off").list_index, -1);
  EXPECT_EQ(GlobalInfo("nested").list_index, 0);
  EXPECT_EQ(GlobalInfo("inner").list_index, 0);
  // The outer list of 3 appends its elements behind the one pushed number, at 1 to 3, giving a
  // length of 4. The switched-off group adds neither a descriptor nor values, or both figures
  // would be higher.
  EXPECT_EQ(GlobalInfo("inner").value_index, 1);
  EXPECT_EQ(Stacks.numbers.length(), 4);
}

TEST_F(DefinitionPassesTest, LocalOffsetsCountFromTheTopOfTheFrame) {
  Stacks.numbers.PushValue(0.0);
  Stacks.texts.PushValue(TextValue::FromString("3"));
  Stacks.texts.PushValue(TextValue());
  Load({},
       {E(kFunction,
          {E(53, {Def(kReal, 0).Tag("a")}), E(54, {Def(kReal, 0).Tag("r")}),
           Def(kReal, 0).Tag("b"), Def(kText, 1).Tag("t"),
           E(kReal).Tag("no value"),  // no initial value: no place in the frame
           E(kList, {E(kSize).Name(0).Tag("size"), Def(kReal, 0).Tag("c")}).Tag("list1"),
           E(kList, {Def(kReal, 0).Tag("e")}).Tag("list2")})
            .Data(4, 0),
        // A second function counts on its own.
        E(kFunction, {Def(kReal, 0).Tag("other")}).Data(4, 0)},
       {});
  // Walking back from the end: e 1, c (3 elements) 4, t 1, b 5, r 6, a 7.
  EXPECT_EQ(LocalInfo("e").local_offset, 1);
  EXPECT_EQ(LocalInfo("c").local_offset, 4);
  // Offsets are counted separately for each value type: t is the first text from the end and gets
  // 1, although numbers lie behind it. c then takes three number places on top of e's one, which
  // gives 4.
  EXPECT_EQ(LocalInfo("t").local_offset, 1);
  EXPECT_EQ(LocalInfo("b").local_offset, 5);
  EXPECT_EQ(LocalInfo("r").local_offset, 6);
  EXPECT_EQ(LocalInfo("a").local_offset, 7);
  EXPECT_EQ(LocalInfo("no value").local_offset, -1);
  EXPECT_EQ(LocalInfo("other").local_offset, 1);
  // The last group is nearest the top; its members take its offset.
  EXPECT_EQ(LocalInfo("list2").list_offset, 1);
  EXPECT_EQ(LocalInfo("list1").list_offset, 2);
  EXPECT_EQ(LocalInfo("c").list_offset, 2);
  // The size item holds no value in the frame but still carries the offset of its group, as do the
  // other members.
  EXPECT_EQ(LocalInfo("size").list_offset, 2);
  EXPECT_EQ(LocalInfo("e").list_offset, 1);
  EXPECT_EQ(LocalInfo("b").list_offset, -1);
  // Local lists do not extend the stacks; their descriptors are made.
  EXPECT_EQ(Stacks.numbers.length(), 1);
  EXPECT_EQ(Stacks.lists.length(), 2);
  // The frame reserves the elements at run time, yet the descriptor made here already records how
  // many there are.
  EXPECT_EQ(Stacks.lists.Get(LocalInfo("c").list_index).size, 3);
}

TEST_F(DefinitionPassesTest, SpritePartsTakeTheSpritesPlace) {
  Stacks.sprites.PushNew();
  Stacks.sprites.PushNew();
  Stacks.texts.PushValue(TextValue::FromString("2"));
  Load({Def(kSprite, 1, {E(250).Tag("global x")}).Tag("global sprite")},
       {E(kFunction,
          {E(kList, {E(kSize).Name(0), Def(kSprite, 0, {E(251).Tag("local y")}).Tag("local sprite")}),
           Def(kSprite, 0).Tag("last")})
            .Data(4, 0)},
       {});
  EXPECT_EQ(GlobalInfo("global x").value_index, 1);
  EXPECT_EQ(GlobalInfo("global x").list_index, -1);
  const ItemInfo& sprite = LocalInfo("local sprite");
  const ItemInfo& part = LocalInfo("local y");
  // The sprite declared last takes offset 1 and the list of two lies behind it, so 1 + 2 gives 3.
  EXPECT_EQ(sprite.local_offset, 3);
  EXPECT_EQ(sprite.list_offset, 1);
  // A part has no storage of its own: it must lead to the same entry, list and frame place as its
  // sprite, so all four fields are compared with the parent's instead of with fixed numbers.
  EXPECT_EQ(part.value_index, sprite.value_index);
  EXPECT_EQ(part.list_index, sprite.list_index);
  EXPECT_EQ(part.local_offset, sprite.local_offset);
  EXPECT_EQ(part.list_offset, sprite.list_offset);
}

TEST_F(DefinitionPassesTest, ContainerTreesHoldNoMoreRecordsThanTheirSections) {
  TestContainer container;
  container[kSectionGlobal].Item(0, 0, 0, 6, 0, -1, -1, 43);
  container[kSectionLocal].Item(1, 0, 0, 4, 0, -1, -1, 47).Item(0, 0, 0, 6, 0, -1, -1, 43);
  container[kSectionProgram].Item(1, 0, 0, -1, -1, -1, -1, 47).Item(0, 0, 0, -1, -1, -1, -1, 65);
  container[kSectionProgram].count = 1000;  // promises more than the section holds
  container[kSectionLocal].count = 1;       // and fewer
  const std::vector<uint8_t> bytes = container.Build();
  ContainerView view;
  // A count that disagrees with its section does not make the container invalid; the limit is
  // applied when the trees are taken from the view.
  ASSERT_EQ(CheckContainer(bytes.data(), bytes.size(), &view), ContainerStatus::kValid);
  const ProgramTrees trees = TreesOf(view);
  EXPECT_EQ(trees.global_count, 1);
  // The smaller of the count and the records held is used: LOCAL holds two but declares 1, while
  // PROGRAM declares 1000 but holds two.
  EXPECT_EQ(trees.local_count, 1);
  EXPECT_EQ(trees.program_count, 2);
  RunDefinitionPasses(view);
  EXPECT_EQ(Compiler.program.count, 2);
  EXPECT_EQ(Compiler.program.Item(1).func_code, 65);
  EXPECT_EQ(Compiler.program.info[0].subtree_size, 2);
  // The count of 1 cuts the second LOCAL record off, so the first one is left with a subtree of
  // itself alone.
  EXPECT_EQ(Compiler.local.info[0].subtree_size, 1);
}

}  // namespace
}  // namespace kolvo::test
