// The container's byte layout, section by section, against small fixtures
// whose bytes are worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text_scrambling.h"
#include "tools/builder/container_format.h"

namespace kolvo::builder {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The bytes of section n, located by the directory as the runtime does.
std::vector<uint8_t> SectionBytes(const std::vector<uint8_t>& c, int n) {
  size_t at = U32(c, 8);
  for (int i = 0; i < n; ++i) at += U32(c, 16 + 32 * i);
  size_t size = U32(c, 16 + 32 * n);
  return std::vector<uint8_t>(c.begin() + static_cast<long>(at), c.begin() + static_cast<long>(at + size));
}

uint32_t Count(const std::vector<uint8_t>& c, int n) { return U32(c, 16 + 32 * n + 4); }
int32_t Param(const std::vector<uint8_t>& c, int n, int p) { return static_cast<int32_t>(U32(c, 16 + 32 * n + 16 + 4 * p)); }

TEST(ContainerWriterTest, EmptyContainerHasHeaderDirectoryAndPaletteOnly) {
  ContainerSections sections;
  std::vector<uint8_t> c = WriteContainer(sections);
  ASSERT_EQ(c.size(), 528u + 896u);
  EXPECT_EQ(std::memcmp(c.data(), "KLV\x01", 4), 0);
  EXPECT_EQ(U32(c, 4), 2230u);
  EXPECT_EQ(U32(c, 8), 528u);
  EXPECT_EQ(U32(c, 12), 16u);
  const char* names[] = {"IMPORT  ", "CLASS   ", "GLOBAL  ", "LOCAL   ", "PROGRAM ", "STRUC   ",
                         "REAL    ", "TEXT    ", "BOOL    ", "PICTURE ", "MAP     ", "BACKGRND",
                         "SPRITE  ", "SOUND   ", "MUSIC   ", "PALETTE "};
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data() + 16 + 32 * n + 8), 8), names[n]) << n;
    if (n != 15) {
      EXPECT_EQ(U32(c, 16 + 32 * n), 0u) << n;
    }
  }
  EXPECT_EQ(Count(c, 15), 224u);
  std::vector<uint8_t> palette = SectionBytes(c, 15);
  // Entry 0 the transparent marker (149, 34, 140), entry 1 the shadow (97, 30, 111),
  // entry 2 pure red, entry 212 white, stored blue, green, red, 0.
  EXPECT_EQ(std::vector<uint8_t>(palette.begin(), palette.begin() + 12),
            (std::vector<uint8_t>{140, 34, 149, 0, 111, 30, 97, 0, 0, 0, 255, 0}));
  EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 212 * 4, palette.begin() + 213 * 4),
            (std::vector<uint8_t>{255, 255, 255, 0}));
  // The four special parameters: TEXT (1, L) and the image sections' 1.
  EXPECT_EQ(Param(c, kSectionText, 0), 1);
  EXPECT_EQ(Param(c, kSectionText, 1), 0);
  EXPECT_EQ(Param(c, kSectionPicture, 0), 1);
  EXPECT_EQ(Param(c, kSectionBackground, 0), 1);
  EXPECT_EQ(Param(c, kSectionSprite, 0), 1);
  EXPECT_EQ(Param(c, kSectionGlobal, 0), 0);
}

TEST(ContainerWriterTest, ImportAndTreeRecords) {
  ContainerSections s;
  s.imports = {"function", "if"};
  s.local.push_back(ProgramItem{
      .flags = 0x25, .ref_section = 0, .ref_index = 1, .data_section = 4, .data_index = 0, .func_code = 47});
  const ProgramItem use{
      .flags = 0x12, .ref_section = 2, .ref_index = 7, .icon_index = 3, .name_index = 9, .func_code = 43};
  s.program = {use, use};
  std::vector<uint8_t> c = WriteContainer(s);

  EXPECT_EQ(SectionBytes(c, kSectionImport),
            (std::vector<uint8_t>{8, 'f', 'u', 'n', 'c', 't', 'i', 'o', 'n', 2, 'i', 'f'}));
  EXPECT_EQ(Count(c, kSectionImport), 2u);
  // The worked example's main function record (0x25, 0, 1, 4, 0, -1, -1, 47).
  std::vector<uint8_t> local = SectionBytes(c, kSectionLocal);
  EXPECT_EQ(local, (std::vector<uint8_t>{0x25, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                                         0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 47, 0, 0, 0}));
  EXPECT_EQ(Count(c, kSectionLocal), 1u);
  std::vector<uint8_t> program = SectionBytes(c, kSectionProgram);
  ASSERT_EQ(program.size(), 64u);
  EXPECT_EQ(Count(c, kSectionProgram), 2u);
  EXPECT_EQ(U32(program, 32 + 0), 0x12u);
  EXPECT_EQ(U32(program, 32 + 4), 2u);
  EXPECT_EQ(U32(program, 32 + 8), 7u);
  EXPECT_EQ(U32(program, 32 + 12), 0xFFFFFFFFu);
  EXPECT_EQ(U32(program, 32 + 20), 3u);
  EXPECT_EQ(U32(program, 32 + 24), 9u);
  EXPECT_EQ(U32(program, 32 + 28), 43u);
}

TEST(ContainerWriterTest, TextBlocksPlainAndScrambled) {
  for (bool scrambled : {false, true}) {
    ContainerSections s;
    s.scrambled = scrambled;
    s.text_blocks = {TextBlock{9, 1252, {"ab", ""}}, TextBlock{5, 1250, {"", "\x8A"}}};
    std::vector<uint8_t> c = WriteContainer(s);
    EXPECT_EQ(std::memcmp(c.data(), scrambled ? "REL\x01" : "KLV\x01", 4), 0);
    EXPECT_EQ(Count(c, kSectionText), 2u);
    EXPECT_EQ(Param(c, kSectionText, 0), 1);
    EXPECT_EQ(Param(c, kSectionText, 1), 2);
    auto b = [&](uint8_t plain) { return scrambled ? ScrambleTextByte(plain) : plain; };
    EXPECT_EQ(SectionBytes(c, kSectionText),
              (std::vector<uint8_t>{9, 0, 0, 0, 0xE4, 4, 0, 0, 2, 0, 0, 0, b('a'), b('b'), 0, 0, 0, 0,
                                    5, 0, 0, 0, 0xE2, 4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, b(0x8A)}))
        << scrambled;
  }
  // The substitution is its own inverse and never the identity for letters.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(ScrambleTextByte(ScrambleTextByte(static_cast<uint8_t>(v))), v);
  EXPECT_EQ(ScrambleTextByte(static_cast<uint8_t>(kTextScrambleKey - 97)), 'a');
}

TEST(ContainerWriterTest, NumberAndLogicalRecords) {
  ContainerSections s;
  s.reals = {1.0, -0.5};
  s.bools = {0, 1, 1};
  std::vector<uint8_t> c = WriteContainer(s);
  EXPECT_EQ(SectionBytes(c, kSectionReal),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF}));
  EXPECT_EQ(Count(c, kSectionReal), 2u);
  EXPECT_EQ(SectionBytes(c, kSectionBool), (std::vector<uint8_t>{0, 1, 1}));
  EXPECT_EQ(Count(c, kSectionBool), 3u);
}

TEST(ContainerWriterTest, ImageRecords) {
  ContainerSections s;
  s.icons = {{0xAA, 0xBB}, {}};
  s.maps.push_back(MapRecord{2, 1, {{0, 5}, {0xFFFFFFFF, 0}}});
  s.pictures.push_back(PictureRecord{3, 2, {7, 8, 9}});
  s.sprites.push_back(SpriteRecord{.phases = 2,
                                   .directions = 1,
                                   .rest_phases = 1,
                                   .width = 0x0102,
                                   .height = 3,
                                   .delay = 55,
                                   .level = 1000,
                                   .steps = 8.0,
                                   .pictures = {{1}, {2, 3}}});
  std::vector<uint8_t> c = WriteContainer(s);

  EXPECT_EQ(SectionBytes(c, kSectionPicture), (std::vector<uint8_t>{2, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0}));
  EXPECT_EQ(Count(c, kSectionPicture), 2u);
  EXPECT_EQ(SectionBytes(c, kSectionMap), (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0,
                                                                0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(SectionBytes(c, kSectionBackground),
            (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 7, 8, 9}));
  EXPECT_EQ(SectionBytes(c, kSectionSprite),
            (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x02, 0x01, 3, 0, 55, 0, 0, 0, 0xE8, 3, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0x20, 0x40, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2, 3}));
}

TEST(ContainerWriterTest, SoundAndMusicRecords) {
  ContainerSections s;
  s.sounds.push_back(
      SoundRecord{.rate = 11025, .format_tag = 1, .channels = 2, .bits = 8, .data = {0x80, 0x81}});
  s.musics.push_back({'M', 'T', 'h', 'd'});
  std::vector<uint8_t> c = WriteContainer(s);
  EXPECT_EQ(SectionBytes(c, kSectionSound),
            (std::vector<uint8_t>{2, 0, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 2, 8, 0x80, 0x81}));
  EXPECT_EQ(SectionBytes(c, kSectionMusic), (std::vector<uint8_t>{4, 0, 0, 0, 'M', 'T', 'h', 'd'}));
}

TEST(ContainerWriterTest, InconsistentRecordsAreRefused) {
  ContainerSections bad_map;
  bad_map.maps.push_back(MapRecord{2, 2, {{0, 0}}});
  EXPECT_THROW(WriteContainer(bad_map), std::invalid_argument);
  ContainerSections bad_sprite;
  bad_sprite.sprites.push_back(SpriteRecord{});  // 1 x 1 needs one picture
  EXPECT_THROW(WriteContainer(bad_sprite), std::invalid_argument);
  ContainerSections bad_text;
  bad_text.text_blocks = {TextBlock{9, 1252, {"a"}}, TextBlock{5, 1250, {}}};
  EXPECT_THROW(WriteContainer(bad_text), std::invalid_argument);
}

}  // namespace
}  // namespace kolvo::builder
