// Sources to container sections: how definitions, functions, calls, lists,
// constants and texts are laid out in the three trees and the data records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/func_codes.h"
#include "tools/builder/program_assembler.h"
#include "tools/builder/source_parser.h"
#include "values/image_codec.h"

namespace kolvo::builder {
namespace {

// Takes small programs through ParseProgram and AssembleProgram and checks the resulting
// ContainerSections in memory. The GLOBAL, LOCAL and PROGRAM trees are flat record lists in
// depth-first order, so codes and flags can be compared position by position. Bit 0 of the flags
// says that the first child follows, bit 1 that a sibling comes after the record's subtree, and
// bit 4 that the item is switched off. Records refer to each other and to the data lists by
// section number and index, which is why adding one record to a test source shifts the indices
// expected after it.
ContainerSections Assemble(const std::string& source) {
  ProgramSource program = ParseProgram(source, "test.kls");
  program.base_dir = ".";
  return AssembleProgram(program);
}

// Returns at most `count` codes starting at `from`. Several tests pass 5 to skip the five LOCAL
// records that main takes up (0 to 4) and look at the next function alone.
std::vector<int> Codes(const std::vector<ProgramItem>& items, size_t from = 0, size_t count = SIZE_MAX) {
  std::vector<int> codes;
  for (size_t i = from; i < items.size() && codes.size() < count; ++i) codes.push_back(items[i].func_code);
  return codes;
}

std::vector<uint32_t> Flags(const std::vector<ProgramItem>& items, size_t from = 0, size_t count = SIZE_MAX) {
  std::vector<uint32_t> flags;
  for (size_t i = from; i < items.size() && flags.size() < count; ++i) flags.push_back(items[i].flags);
  return flags;
}

// The index is signed because -1 means "no name". Cast to size_t it becomes huge, and at() then
// throws instead of reading outside the block.
const std::string& Text(const ContainerSections& c, int index, size_t block = 0) {
  return c.text_blocks.at(block).texts.at(static_cast<size_t>(index));
}

TEST(ProgramAssemblerTest, MainFunctionIsLaidOutAsTheEditorDoes) {
  ContainerSections c = Assemble(R"(
program { caption "Demo" }
main { body { console_mode console_write("hi") } }
)");
  ASSERT_EQ(c.global.size(), 1u);
  EXPECT_EQ(c.global[0].func_code, 47);
  // A function is a chain through three sections: its GLOBAL record points at its LOCAL root
  // (section 3), and that root points at its body in PROGRAM (section 4).
  EXPECT_EQ(c.global[0].data_section, 3);
  EXPECT_EQ(c.global[0].data_index, 0);
  EXPECT_EQ(Text(c, c.global[0].name_index), "Demo");
  // LOCAL record 0 with its parameter groups holding command_line and return_code.
  EXPECT_EQ(Codes(c.local), (std::vector<int>{47, 53, 244, 54, 245}));
  // Read as a tree: 0x01 gives the root a child, 0x03 gives iparam a child and a sibling, 0x00
  // ends command_line, 0x01 gives oparam a child but no sibling, and 0x00 ends return_code.
  EXPECT_EQ(Flags(c.local), (std::vector<uint32_t>{0x01, 0x03, 0x00, 0x01, 0x00}));
  EXPECT_EQ(c.local[0].data_section, 4);
  EXPECT_EQ(c.local[0].data_index, 0);
  EXPECT_EQ(Codes(c.program), (std::vector<int>{47, 576, 577, 64}));
  EXPECT_EQ(Flags(c.program), (std::vector<uint32_t>{0x01, 0x02, 0x01, 0x00}));
  // The constant keeps its text through name_index, while a text variable points at its initial
  // text through data_index.
  EXPECT_EQ(Text(c, c.program[3].name_index), "hi");
  // IMPORT: names in first-use order (GLOBAL, LOCAL, PROGRAM), each item pointing at its own.
  EXPECT_EQ(c.imports, (std::vector<std::string>{"function", "iparam", "command_line", "oparam", "return_code",
                                                 "console_mode", "console_write", "text_const"}));
  for (const auto* tree : {&c.global, &c.local, &c.program}) {
    for (const ProgramItem& item : *tree) {
      // Section 0 is IMPORT. The program uses no variable or function of its own, so each record,
      // the definitions included, refers to the name of its element there.
      ASSERT_EQ(item.ref_section, 0);
      EXPECT_EQ(c.imports.at(static_cast<size_t>(item.ref_index)), FindFuncCode(item.func_code)->name);
    }
  }
  // A single English block by default.
  ASSERT_EQ(c.text_blocks.size(), 1u);
  EXPECT_EQ(c.text_blocks[0].language_id, 9u);
  EXPECT_EQ(c.text_blocks[0].code_page, 1252u);
}

TEST(ProgramAssemblerTest, FunctionsParametersAndCallArguments) {
  ContainerSections c = Assemble(R"(
number score = 7
function add(number a, number b) -> number sum {
  text note = "n"
  body { sum(+(a, b)) }
}
main { body { score(add(b(2), a(1))) add } }
)");
  // GLOBAL: main, score, add.
  ASSERT_EQ(Codes(c.global), (std::vector<int>{47, 43, 47}));
  // Section 6 holds the reals; data_index picks the initial value from c.reals.
  EXPECT_EQ(c.global[1].data_section, 6);
  EXPECT_EQ(c.reals.at(static_cast<size_t>(c.global[1].data_index)), 7.0);
  EXPECT_EQ(Text(c, c.global[1].name_index), "score");
  const int add_local = c.global[2].data_index;
  EXPECT_EQ(c.global[2].data_section, 3);
  // LOCAL of add: root, iparam{a, b}, oparam{sum}, note.
  ASSERT_EQ(add_local, 5);
  // The seven records get indices 5 to 11: root, iparam, a, b, oparam, sum, note. The uses in
  // PROGRAM below refer to exactly these numbers, such as 7 for a and 10 for sum.
  EXPECT_EQ(Codes(c.local, 5), (std::vector<int>{47, 53, 43, 43, 54, 43, 51}));
  EXPECT_EQ(Flags(c.local, 5), (std::vector<uint32_t>{0x01, 0x03, 0x02, 0x00, 0x03, 0x00, 0x00}));
  EXPECT_EQ(c.local[5].data_section, 4);
  const int add_body = c.local[5].data_index;
  EXPECT_EQ(c.program.at(static_cast<size_t>(add_body)).func_code, 47);
  EXPECT_EQ(Text(c, c.local[11].data_index), "n");

  // Main body: score <- add(b = 2, a = 1); then add as a command.
  const std::vector<ProgramItem>& p = c.program;
  // Index by index: 0 is main's body, 1 score, 2 the call of add, 3 to 5 are b with its constant
  // 2, 6 to 8 are a with 1, 9 is the second call, and 10 is the body of add.
  EXPECT_EQ(Codes(p, 0, 11), (std::vector<int>{47, 43, 47, 43, 16, 19, 43, 16, 18, 47, 47}));
  EXPECT_EQ(p[1].ref_section, 2);
  EXPECT_EQ(p[1].ref_index, 1);  // score
  EXPECT_EQ(p[2].ref_section, 2);
  EXPECT_EQ(p[2].ref_index, 2);  // add
  EXPECT_EQ(p[3].ref_section, 3);
  // Arguments keep the order in which they were written, b before a. Each is bound by its
  // reference to the LOCAL record of the parameter, not by its position in the call.
  EXPECT_EQ(p[3].ref_index, 8);  // add's b
  EXPECT_EQ(p[6].ref_index, 7);  // add's a
  EXPECT_EQ(p[9].ref_section, 2);
  // The second call has neither arguments nor anything after it in the body, so both tree bits are
  // clear.
  EXPECT_EQ(p[9].flags, 0x00u);
  ASSERT_EQ(add_body, 10);
  // add's body: sum <- +(a, b), all local uses.
  EXPECT_EQ(Codes(p, 10), (std::vector<int>{47, 43, 39, 43, 43}));
  EXPECT_EQ(p[11].ref_section, 3);
  EXPECT_EQ(p[11].ref_index, 10);
  EXPECT_EQ(p[13].ref_index, 7);
  EXPECT_EQ(p[14].ref_index, 8);
}

TEST(ProgramAssemblerTest, ListGroupsAndTheirParts) {
  ContainerSections c = Assemble(R"(
list marks size 4 index 1 step -1 { number xs = 2.5  text names }
main { body { xs(marks.size) marks.index(xs.step) } }
)");
  // GLOBAL: main, list{size{digit 4}, index, step, xs, names}.
  EXPECT_EQ(Codes(c.global), (std::vector<int>{47, 56, 255, 21, 256, 257, 43, 51}));
  // Top-level records are separate roots and carry no sibling bit, hence 0x00 for main although
  // the list follows. Inside the list the size has a digit child (0x03), index, step and xs each
  // announce a sibling (0x02), and names ends the group.
  EXPECT_EQ(Flags(c.global), (std::vector<uint32_t>{0x00, 0x01, 0x03, 0x00, 0x02, 0x02, 0x02, 0x00}));
  EXPECT_EQ(Text(c, c.global[1].name_index), "marks");
  // Index and step keep their initial values among the reals, unlike the size, which is spelt by
  // the digit records under it.
  EXPECT_EQ(c.reals.at(static_cast<size_t>(c.global[4].data_index)), 1.0);
  EXPECT_EQ(c.reals.at(static_cast<size_t>(c.global[5].data_index)), -1.0);
  EXPECT_EQ(c.reals.at(static_cast<size_t>(c.global[6].data_index)), 2.5);
  EXPECT_EQ(c.global[7].data_section, 7);
  // Uses: xs <- marks.size; marks.index <- xs.step.
  EXPECT_EQ(Codes(c.program), (std::vector<int>{47, 43, 255, 256, 257}));
  // A part can be named through the list or through one of its members: xs.step resolves to record
  // 5, the step of the list that holds xs.
  EXPECT_EQ(c.program[1].ref_index, 6);
  EXPECT_EQ(c.program[2].ref_index, 2);
  EXPECT_EQ(c.program[3].ref_index, 4);
  EXPECT_EQ(c.program[4].ref_index, 5);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(c.program[static_cast<size_t>(i)].ref_section, 2);
}

TEST(ProgramAssemblerTest, NumberConstantsAsDigitsOrNameText) {
  struct Case {
    std::string written;
    std::vector<int> digits;
  } cases[] = {
      {"0", {17}},
      {"42", {21, 19}},
      {"-3.5e-2", {10, 20, 27, 22, 28, 10, 19}},
      {"1E+5", {18, 28, 22}},
      {".25", {27, 19, 22}},
  };
  for (const Case& t : cases) {
    ContainerSections c = Assemble("main { body { return_code(" + t.written + ") } }");
    std::vector<int> expected = {47, 245, 16};
    expected.insert(expected.end(), t.digits.begin(), t.digits.end());
    // Digit d has code 17 + d, so 42 gives 21 and 19. The sign is 10, the point 27 and the
    // exponent 28: -3.5e-2 becomes 10, 20, 27, 22, 28, 10, 19. The plus in 1E+5 leaves no record.
    EXPECT_EQ(Codes(c.program), expected) << t.written;
    EXPECT_EQ(c.program[2].name_index, -1) << t.written;
  }
  ContainerSections named = Assemble(R"(main { body { return_code(num[name "0,5"]) } })");
  ASSERT_EQ(Codes(named.program), (std::vector<int>{47, 245, 16}));
  // With a name given, the constant has no digit children at all; its text is kept as written,
  // comma included.
  EXPECT_EQ(named.program[2].flags, 0u);
  EXPECT_EQ(Text(named, named.program[2].name_index), "0,5");
}

TEST(ProgramAssemblerTest, TextsPerLanguageInTheirCodePages) {
  ContainerSections c = Assemble(R"(
program {
  caption "Game" cs:"Hra"
  language en 9 1252
  language cs 5 1250
  language ru 25 1251
  texts scrambled
}
text word = "Too yellow" cs:"Příliš žluťoučký" ru:"Жёлтый"
main { body { console_write("only English") } }
)");
  EXPECT_TRUE(c.scrambled);  // the writer scrambles; the records stay plain
  ASSERT_EQ(c.text_blocks.size(), 3u);
  EXPECT_EQ(c.text_blocks[1].language_id, 5u);
  EXPECT_EQ(c.text_blocks[1].code_page, 1250u);
  EXPECT_EQ(c.text_blocks[2].language_id, 25u);
  // One text index serves all language blocks, so records hold no language. Each block must
  // therefore have an entry for each text, even if only an empty one, or the indices would drift
  // apart.
  int word = c.global[1].data_index;
  EXPECT_EQ(Text(c, word, 0), "Too yellow");
  EXPECT_EQ(Text(c, word, 1), "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD");
  EXPECT_EQ(Text(c, word, 2), "\xC6\xB8\xEB\xF2\xFB\xE9");
  int only = c.program.back().name_index;
  EXPECT_EQ(Text(c, only, 0), "only English");
  EXPECT_EQ(Text(c, only, 1), "");  // untranslated: length 0, the loader falls back
  EXPECT_EQ(Text(c, c.global[0].name_index, 1), "Hra");
  EXPECT_EQ(Text(c, c.global[0].name_index, 2), "");
}

TEST(ProgramAssemblerTest, ColourConstantsKeepTheirColourInTheIconCentre) {
  ContainerSections c = Assemble(R"(
main { body { point { graph_color(#FF0000) } point { graph_color(#ff0000) }
              point { graph_color(#transparent) } point { graph_color(#FFFFFF) } } }
)");
  std::vector<int> icon_of;
  for (const ProgramItem& item : c.program) {
    // Code 301 is graph_color. The icons are gathered in program order: the two spellings of red,
    // then transparent, then white.
    if (item.func_code == 301) icon_of.push_back(item.icon_index);
  }
  ASSERT_EQ(icon_of.size(), 4u);
  EXPECT_EQ(icon_of[0], icon_of[1]);  // one icon per palette colour
  // Entry 0, the icon of the default map's cells, stays transparent: the
  // colours' icons come after it.
  ASSERT_EQ(c.icons.size(), 4u);
  // Transparent as a chosen colour also gets an entry of its own. Together with entry 0, red and
  // white that makes the four icons.
  for (int icon : icon_of) EXPECT_NE(icon, 0);
  // The buffer starts as 0xEE, so a pixel that Expand leaves unwritten would show up and could not
  // pass for a transparent 0.
  std::vector<uint8_t> first(1024, 0xEE);
  ASSERT_TRUE(Expand(first.data(), 1024, c.icons[0].data(), static_cast<int64_t>(c.icons[0].size()), 32));
  EXPECT_EQ(first, std::vector<uint8_t>(1024, 0));
  uint8_t expected[] = {2, 2, 0, 212};
  for (size_t i = 0; i < 4; ++i) {
    std::vector<uint8_t> pixels(1024, 0xEE);
    const auto& stream = c.icons.at(static_cast<size_t>(icon_of[i]));
    ASSERT_TRUE(Expand(pixels.data(), 1024, stream.data(), static_cast<int64_t>(stream.size()), 32));
    EXPECT_EQ(pixels[16 * 32 + 16], expected[i]) << i;
  }
}

TEST(ProgramAssemblerTest, AnIconOfTheProgramStaysEntryZero) {
  ContainerSections c = Assemble(R"(
icon face
main { body { point { graph_color(#FF0000) } } }
)");
  // As the program brings an icon for entry 0, no transparent one is put in front of the colours.
  ASSERT_EQ(c.icons.size(), 2u);  // the program's own icon, then the colour's
  std::vector<uint8_t> pixels(1024, 0xEE);
  ASSERT_TRUE(Expand(pixels.data(), 1024, c.icons[1].data(), static_cast<int64_t>(c.icons[1].size()), 32));
  EXPECT_EQ(pixels[16 * 32 + 16], 2);
}

TEST(ProgramAssemblerTest, SwitchedOffGroupsCodesAndAttributes) {
  ContainerSections c = Assemble(R"(
icon face
main { body {
  ~console_write("off")
  group { @577("by code") ~group { loop_exit } }
  console_mode[name "Console", icon face]
} }
)");
  EXPECT_EQ(Codes(c.program), (std::vector<int>{47, 577, 64, 1, 577, 64, 1, 9, 576}));
  // Only the switched-off item itself carries bit 4. The first console_write has 0x13 (child,
  // sibling, off) and its text stays 0x00; likewise the inner group has 0x11 and its loop_exit
  // 0x00.
  EXPECT_EQ(Flags(c.program), (std::vector<uint32_t>{0x01, 0x13, 0x00, 0x03, 0x03, 0x00, 0x11, 0x00, 0x00}));
  EXPECT_EQ(Text(c, c.program[8].name_index), "Console");
  // The attribute names the icon variable, yet the record stores the index of the icon data, the
  // same value that the variable's own GLOBAL record holds.
  EXPECT_EQ(c.program[8].icon_index, c.global[1].data_index);
  EXPECT_EQ(c.global[1].data_section, 9);
}

TEST(ProgramAssemblerTest, NestedFunctionsShareTheirParentsFrame) {
  ContainerSections c = Assemble(R"(
function outer {
  number n
  function inner { number m  body { m(n) } }
  body { inner n(1) }
}
main { body { outer } }
)");
  // LOCAL: main's five records, then outer{iparam, oparam, n, inner{m}}.
  EXPECT_EQ(Codes(c.local, 5), (std::vector<int>{47, 53, 54, 43, 47, 43}));
  // The nested function is an ordinary last child in its parent's LOCAL tree, with m below it, and
  // has no iparam or oparam group of its own.
  EXPECT_EQ(Flags(c.local, 5), (std::vector<uint32_t>{0x01, 0x02, 0x02, 0x02, 0x01, 0x00}));
  // PROGRAM: main body, outer's body, then inner's body.
  const int outer_body = c.local[5].data_index;
  const int inner_body = c.local[9].data_index;
  EXPECT_EQ(c.local[9].data_section, 4);
  ASSERT_EQ(outer_body, 2);
  ASSERT_EQ(inner_body, 7);
  EXPECT_EQ(Codes(c.program), (std::vector<int>{47, 47, 47, 47, 43, 16, 18, 47, 43, 43}));
  EXPECT_EQ(c.program[3].ref_section, 3);  // the nested call
  EXPECT_EQ(c.program[3].ref_index, 9);
  EXPECT_EQ(c.program[8].ref_index, 10);   // m in inner
  // Both variables lie in one LOCAL tree, so inner reaches n by its plain record index, with
  // nothing to mark the outer level.
  EXPECT_EQ(c.program[9].ref_index, 8);    // n of outer
}

TEST(ProgramAssemblerTest, VariablesOfEveryTypeGetTheirOwnRecords) {
  ContainerSections c = Assemble(R"(
number n = -2  logical yes = true  logical no  text t
icon i  picture p  map m  sprite s  sound w  music u
main { body { } }
)");
  EXPECT_EQ(Codes(c.global), (std::vector<int>{47, 43, 63, 63, 51, 44, 246, 48, 49, 45, 46}));
  std::vector<int> sections;
  for (size_t i = 1; i < c.global.size(); ++i) sections.push_back(c.global[i].data_section);
  // Numbers go to section 6, texts to 7, logic values to 8, icons to 9, maps to 10, pictures to
  // 11, then sprites, sounds and music to 12, 13 and 14. Picture is declared before map here, so
  // 11 comes ahead of 10.
  EXPECT_EQ(sections, (std::vector<int>{6, 8, 8, 7, 9, 11, 10, 12, 13, 14}));
  EXPECT_EQ(c.reals, (std::vector<double>{-2}));
  // A logic variable without an initial value still gets a record of its own, holding 0.
  EXPECT_EQ(c.bools, (std::vector<uint8_t>{1, 0}));
  ASSERT_EQ(c.pictures.size(), 1u);
  EXPECT_EQ(c.pictures[0].width, 32u);
  ASSERT_EQ(c.maps.size(), 1u);
  EXPECT_EQ(c.maps[0].width, 15u);
  EXPECT_EQ(c.maps[0].height, 10u);
  ASSERT_EQ(c.sprites.size(), 1u);
  EXPECT_EQ(c.sprites[0].delay, 55u);
  EXPECT_EQ(c.sprites[0].level, 1000u);
  EXPECT_EQ(c.sprites[0].steps, 8.0);
  ASSERT_EQ(c.sounds.size(), 1u);
  EXPECT_EQ(c.sounds[0].rate, 22050u);
  EXPECT_EQ(c.sounds[0].bits, 16);
  EXPECT_TRUE(c.sounds[0].data.empty());
  ASSERT_EQ(c.musics.size(), 1u);
  EXPECT_TRUE(c.musics[0].empty());
}

TEST(ProgramAssemblerTest, MapCellsAreWrittenTopRowFirst) {
  ContainerSections c = Assemble(R"(
icon a
icon b
map scene = map 3 2 {
  a   b:7 _
  b:1 a   a:4294967295
}
main { body { } }
)");
  ASSERT_EQ(c.maps.size(), 1u);
  const MapRecord& m = c.maps[0];
  EXPECT_EQ(m.width, 3u);
  EXPECT_EQ(m.height, 2u);
  // Row 0 is the bottom row.
  std::vector<std::pair<uint32_t, uint32_t>> cells;
  // The lower source row comes first: b:1, a, a with the largest 32-bit parameter, then a, b:7 and
  // the empty cell. Icons are stored by index (a is 0, b is 1), and `_` becomes 0xFFFFFFFF.
  for (const MapRecord::Cell& cell : m.cells) cells.emplace_back(cell.icon, cell.parameter);
  EXPECT_EQ(cells, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {1, 1}, {0, 0}, {0, 4294967295u}, {0, 0}, {1, 7}, {0xFFFFFFFFu, 0}}));
}

}  // namespace
}  // namespace kolvo::builder
