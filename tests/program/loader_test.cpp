/*
 * Loads containers written record by record and compares the program stacks with what was written.
 * A test appends records to the sections of a TestContainer and sets their counts; the inherited
 * Load then builds the bytes, checks them and runs LoadProgram. For images, sounds and music the
 * tests also compare body pointers with positions in the container, since these bodies refer to
 * its bytes instead of copying them. The last tests damage a section and expect the loader to keep
 * what came before the damage.
 */
#include "program/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program/compiler.h"
#include "base/container.h"
#include "base/language.h"
#include "base/memory_manager.h"
#include "base/text_scrambling.h"
#include "tests/program/loaded_container.h"
#include "tests/program/test_container_writer.h"
#include "values/empty_values.h"
#include "values/image_codec.h"
#include "values/program_stacks.h"

namespace kolvo {
namespace {

using test::Compressed;
using test::TestContainer;

// Makes pixels from 2 to 223 in which neighbours differ, so a shifted or exchanged image shows.
// The seed moves the start: seed 1 gives 33, 40, 47 and so on, seed 2 begins at 64.
std::vector<uint8_t> Pattern(int64_t count, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>(2 + (i * 7 + seed * 31) % 222);
  return pixels;
}

// The length comes from the value and not from a terminating zero, so a wrong stored length fails
// the comparison.
std::string Text(const TextValue& t) { return std::string(t.CStr(), size_t(t.Length())); }

class LoaderTest : public test::LoadedContainerTest {
 protected:
  void TearDown() override {
    // The base class empties the stacks first; English is then selected again because some tests
    // here load in another language and the selection is global.
    LoadedContainerTest::TearDown();
    SelectLanguage(kEnglishIndex);
  }

  // Start of the first record of section n in the bytes of the latest Load. The pointer must not
  // be kept across another Load, which replaces those bytes.
  const uint8_t* Section(int n) const { return SectionStart(view_, n); }
};

TEST_F(LoaderTest, NumbersAndLogicalValuesArePushedInRecordOrder) {
  TestContainer c;
  // The writers only append bytes, so the record count has to be set by hand after them.
  c[kSectionReal].F64(1.5).F64(-0.0).F64(1e300);
  c[kSectionReal].count = 3;
  c[kSectionBool].U8(0).U8(1).U8(7).U8(0xFF);
  c[kSectionBool].count = 4;
  Load(c);
  ASSERT_EQ(Stacks.numbers.length(), 3);
  EXPECT_EQ(Stacks.numbers.Get(0), 1.5);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the stored number came through
  // unchanged.
  EXPECT_TRUE(std::signbit(Stacks.numbers.Get(1)));
  EXPECT_EQ(Stacks.numbers.Get(2), 1e300);
  ASSERT_EQ(Stacks.bools.length(), 4);
  // Logical values are normalised on loading: the bytes 7 and 0xFF both become 1.
  const uint8_t expected[] = {0, 1, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Stacks.bools.Get(i), expected[i]) << i;
}

TEST_F(LoaderTest, TextLanguageIsChosenWithTheFallbackRule) {
  struct Block {
    uint32_t language;
    std::string text;
  };
  struct Case {
    const char* name;
    // An index into the language table, while Block holds the language id: Czech is 1 here and 5
    // there.
    int current;
    std::vector<Block> blocks;
    std::string expected;
  };
  // An empty text counts as untranslated and sends the search on. In the second case the Czech
  // text is empty, so the Slovak one (id 0x1B) is taken although the English block stands first in
  // the container. In the case that ends with "bg", Turkish comes first in the container but
  // Bulgarian first in the table, and the table decides.
  const Case cases[] = {
      {"own language", kEnglishIndex, {{9, "en"}, {5, "cs"}}, "en"},
      {"Czech tries Slovak before English", 1, {{9, "en"}, {5, ""}, {0x1B, "sk"}}, "sk"},
      {"Czech without Slovak takes English", 1, {{0x1B, ""}, {5, ""}, {9, "en"}}, "en"},
      {"Slovak falls back to Czech", 19, {{9, "en"}, {0x1B, ""}, {5, "cs"}}, "cs"},
      {"Polish falls back to Czech", 14, {{9, "en"}, {0x15, ""}, {5, "cs"}}, "cs"},
      {"German falls back to English", 3, {{5, "cs"}, {7, ""}, {9, "en"}}, "en"},
      {"then the first language in table order", 3, {{0x1F, "tr"}, {9, ""}, {0x02, "bg"}}, "bg"},
      {"the neutral language is never used", kEnglishIndex, {{0, "neutral"}, {9, ""}}, ""},
      {"an unknown block is skipped whole", 1, {{0x30, "unknown"}, {5, "cs"}}, "cs"},
      {"the later block of a language wins", kEnglishIndex, {{9, "old"}, {9, "new"}}, "new"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestContainer c;
    // Text 1 doubles text 0, so the blocks' entries differ in length and a
    // cursor that advanced wrongly would show in it.
    for (const Block& b : k.blocks) c.AddTextBlock(b.language, {b.text, b.text + b.text});
    // Must come before Load, because the texts are chosen while loading and a later selection
    // alone would not change them.
    SelectLanguage(k.current);
    Load(c);
    ASSERT_EQ(Stacks.texts.length(), 2);
    EXPECT_EQ(Text(Stacks.texts.Get(0)), k.expected);
    EXPECT_EQ(Text(Stacks.texts.Get(1)), k.expected + k.expected);
  }
}

TEST_F(LoaderTest, EveryTextCarriesItsSerialAndAnUntranslatedTextIsEmpty) {
  TestContainer c;
  // Text 3 is empty in English and comes from the Czech block; text 1 is empty in both, so the
  // search finds nothing for it.
  c.AddTextBlock(9, {"alpha", "", "gamma", ""});
  c.AddTextBlock(5, {"", "", "", "ctyri"});
  Load(c);
  ASSERT_EQ(Stacks.texts.length(), 4);
  const char* const expected[] = {"alpha", "", "gamma", "ctyri"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Text(Stacks.texts.Get(i)), expected[i]) << i;
    // The cache word holds the text's number in the section. SwitchLanguage relies on it to find
    // the entry's translation, so even an empty text needs it.
    EXPECT_EQ(Stacks.texts.Get(i).body()->cache, i) << i;
  }
  // The empty text got a body of its own: the shared empty text keeps its
  // cache word, so no other empty text looks like TEXT entry 1.
  EXPECT_NE(Stacks.texts.Get(1).body(), TextTraits::Empty());
  EXPECT_EQ(TextTraits::Empty()->cache, -1);
  EXPECT_EQ(Loader.text_serial, 4);
}

TEST_F(LoaderTest, ScrambledContainersHaveTheirTextsDescrambled) {
  // The stored bytes are the key minus 97 and the key minus 98. Taking them from the key again
  // gives 97 and 98, the letters a and b, so the same bytes read as "ab" in a scrambled container
  // and as themselves in a plain one.
  const std::string stored = {char(kTextScrambleKey - 97), char(kTextScrambleKey - 98)};
  struct Case {
    bool scrambled;
    std::string expected;
  };
  for (const Case& k : {Case{true, "ab"}, Case{false, stored}}) {
    SCOPED_TRACE(k.scrambled);
    TestContainer c(k.scrambled);
    c.AddTextBlock(9, {stored});
    Load(c);
    ASSERT_EQ(Stacks.texts.length(), 1);
    EXPECT_EQ(Text(Stacks.texts.Get(0)), k.expected);
  }
}

TEST_F(LoaderTest, IconsAreStaticCompressedBodiesInTheContainer) {
  const std::vector<uint8_t> a = Pattern(kIconPixels, 1), b = Pattern(kIconPixels, 2);
  TestContainer c;
  c[kSectionPicture].Counted(Compressed(a, kIconSide)).Counted(Compressed(b, kIconSide));
  c[kSectionPicture].count = 2;
  Load(c);
  ASSERT_EQ(Stacks.icons.length(), 2);
  const uint8_t* record = Section(kSectionPicture);
  // Icon 0 also fills the 150 cells of the default map.
  const int32_t handles[] = {1 + 150, 1};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const IconValue& icon = Stacks.icons.Get(i);
    EXPECT_EQ(icon.state(), kTransparencyCompressed);
    // The handles of a body whose data lie in the container are counted on top of kStaticBodyBias.
    // Icon 0 has one from the stack and 150 from the map; icon 1 has only the one from the stack.
    EXPECT_EQ(icon.body()->refs, kStaticBodyBias + handles[i]);
    // An icon's data pointer addresses the 4-byte count in front of the stream, not the stream
    // itself, so the next record is 4 bytes plus that count further on.
    EXPECT_EQ(icon.body()->data, record);
    record += 4 + ReadU32(record);
  }
  // A handle outliving the stack keeps the body; expanding drops the bias.
  IconValue kept = Stacks.icons.Get(1);
  ClearProgramStacks();
  EXPECT_EQ(kept.body()->refs, kStaticBodyBias + 1);
  // The compressed stream is still readable here because bytes_ outlives the stacks and no new
  // Load has replaced it. Reading the pixels expands them into storage of the body's own, after
  // which its count is a plain 1.
  EXPECT_EQ(std::vector<uint8_t>(kept.Pixels(), kept.Pixels() + kIconPixels), b);
  EXPECT_EQ(kept.body()->refs, 1);
}

TEST_F(LoaderTest, EmptySectionsGetTheirDefaults) {
  Load(TestContainer());
  EXPECT_EQ(Stacks.numbers.length(), 0);
  EXPECT_EQ(Stacks.texts.length(), 0);
  EXPECT_EQ(Stacks.pictures.length(), 0);
  EXPECT_EQ(Stacks.sounds.length(), 0);
  EXPECT_EQ(Stacks.musics.length(), 0);

  // One fresh icon of its own, all colour 0.
  ASSERT_EQ(Stacks.icons.length(), 1);
  const IconValue& icon = Stacks.icons.Get(0);
  EXPECT_FALSE(icon.IsEmpty());
  EXPECT_EQ(icon.body()->refs, 1 + 150);  // the stack and the default map's cells
  EXPECT_EQ(std::vector<uint8_t>(icon.Pixels(), icon.Pixels() + kIconPixels),
            std::vector<uint8_t>(kIconPixels, 0));

  // One 15 x 10 map whose cells all hold icon 0 with parameter 0.
  ASSERT_EQ(Stacks.maps.length(), 1);
  const MapValue& map = Stacks.maps.Get(0);
  ASSERT_EQ(map.width(), 15);
  ASSERT_EQ(map.height(), 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 15; ++x) {
      EXPECT_TRUE(map.Cell(x, y).icon.SameBody(icon)) << x << "," << y;
      EXPECT_EQ(map.Cell(x, y).parameter, 0);
    }
  }

  // Two sprites on the empty sprite.
  ASSERT_EQ(Stacks.sprites.length(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Stacks.sprites.Get(i).value.body(), SpriteTraits::Empty());
}

TEST_F(LoaderTest, MapCellsShareTheIconsTheyIndex) {
  // A map record is width, height and then an icon index and a parameter for each cell, 4 bytes
  // each. The first map takes 8 + 3 * 8 = 32 bytes, and the second is read properly only if the
  // walk moves on by exactly that much.
  TestContainer c;
  c[kSectionPicture].Counted(Compressed(Pattern(kIconPixels, 1), kIconSide));
  c[kSectionPicture].Counted(Compressed(Pattern(kIconPixels, 2), kIconSide));
  c[kSectionPicture].count = 2;
  // 3 x 1: a valid index, one beyond the icons, one that is negative as i32.
  c[kSectionMap].U32(3).U32(1).U32(1).U32(7).U32(2).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(3);
  // 1 x 2, right behind the first map.
  c[kSectionMap].U32(1).U32(2).U32(0).U32(5).U32(1).U32(6);
  c[kSectionMap].count = 2;
  Load(c);
  ASSERT_EQ(Stacks.maps.length(), 2);
  const MapValue& first = Stacks.maps.Get(0);
  ASSERT_EQ(first.width(), 3);
  ASSERT_EQ(first.height(), 1);
  struct Cell {
    const IconBody* icon;
    int32_t parameter;
  };
  // With two icons loaded, index 2 is one too high and 0xFFFFFFFF is -1. Both cells get the shared
  // empty icon but keep their parameters, -1 and 3.
  const Cell expected_first[] = {{Stacks.icons.Get(1).body(), 7},
                                 {IconTraits::Empty(), -1},
                                 {IconTraits::Empty(), 3}};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(first.Cell(x, 0).icon.body(), expected_first[x].icon) << x;
    EXPECT_EQ(first.Cell(x, 0).parameter, expected_first[x].parameter) << x;
  }
  const MapValue& second = Stacks.maps.Get(1);
  ASSERT_EQ(second.width(), 1);
  ASSERT_EQ(second.height(), 2);
  EXPECT_TRUE(second.Cell(0, 0).icon.SameBody(Stacks.icons.Get(0)));
  EXPECT_EQ(second.Cell(0, 0).parameter, 5);
  EXPECT_TRUE(second.Cell(0, 1).icon.SameBody(Stacks.icons.Get(1)));
  EXPECT_EQ(second.Cell(0, 1).parameter, 6);
  // The icons were shared, not expanded or copied.
  EXPECT_EQ(Stacks.icons.Get(1).state(), kTransparencyCompressed);
  // Three handles: the stack, the first cell of the first map and the lower cell of the second.
  // The section has maps of its own, so no default map adds to them.
  EXPECT_EQ(Stacks.icons.Get(1).body()->refs, kStaticBodyBias + 3);
}

TEST_F(LoaderTest, PicturesAreStaticCompressedBodiesOfTheirSize) {
  const std::vector<uint8_t> a = Pattern(5 * 3, 3), b = Pattern(2 * 7, 4);
  TestContainer c;
  c[kSectionBackground].U32(5).U32(3).Counted(Compressed(a, 5));
  c[kSectionBackground].U32(2).U32(7).Counted(Compressed(b, 2));
  c[kSectionBackground].count = 2;
  Load(c);
  ASSERT_EQ(Stacks.pictures.length(), 2);
  struct Expected {
    int32_t width, height;
    const std::vector<uint8_t>* pixels;
  };
  const Expected expected[] = {{5, 3, &a}, {2, 7, &b}};
  const uint8_t* record = Section(kSectionBackground);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const PictureValue& picture = Stacks.pictures.Get(i);
    EXPECT_EQ(picture.width(), expected[i].width);
    EXPECT_EQ(picture.height(), expected[i].height);
    EXPECT_EQ(picture.state(), kPictureCompressed);
    EXPECT_EQ(picture.body()->refs, kStaticBodyBias + 1);
    // The 8 bytes skipped are width and height; as with icons, the data pointer addresses the byte
    // count before the stream.
    EXPECT_EQ(picture.body()->data, record + 8);
    // Read last, because reading the pixels expands the body, and the checks above are about its
    // stored form.
    EXPECT_EQ(std::vector<uint8_t>(picture.Pixels(), picture.Pixels() + picture.pixel_count()),
              *expected[i].pixels);
    // 4 bytes each for width, height and count make 12, followed by the stream.
    record += 12 + ReadU32(record + 8);
  }
}

TEST_F(LoaderTest, SpritesTakeTheirHeaderAndStaticPicturesInPhaseOrder) {
  constexpr int kPhases = 3, kDirections = 2, kWidth = 4, kHeight = 2;
  std::vector<std::vector<uint8_t>> pixels;
  TestContainer c;
  // In record order: phases, directions, rest phases, width and height as 16-bit numbers, then
  // delay, level and steps. One counted stream per picture follows, 3 * 2 = 6 here.
  c[kSectionSprite].U32(kPhases).U32(kDirections).U32(2).U16(kWidth).U16(kHeight);
  c[kSectionSprite].U32(70).U32(uint32_t(-5)).F64(2.5);
  for (int k = 0; k < kPhases * kDirections; ++k) {
    pixels.push_back(Pattern(kWidth * kHeight, 10 + k));
    c[kSectionSprite].Counted(Compressed(pixels.back(), kWidth));
  }
  c[kSectionSprite].count = 1;
  Load(c);
  // The single sprite gets a second, empty one.
  ASSERT_EQ(Stacks.sprites.length(), 2);
  EXPECT_EQ(Stacks.sprites.Get(1).value.body(), SpriteTraits::Empty());
  const SpriteValue& sprite = Stacks.sprites.Get(0).value;
  EXPECT_EQ(sprite.phases(), kPhases);
  EXPECT_EQ(sprite.directions(), kDirections);
  EXPECT_EQ(sprite.rest_phases(), 2);
  EXPECT_EQ(sprite.delay(), 70);
  EXPECT_EQ(sprite.level(), -5);
  EXPECT_EQ(sprite.steps(), 2.5);
  // The header takes 3 * 4 + 2 * 2 + 2 * 4 + 8 = 32 bytes, and the first picture's count stands
  // right behind it.
  const uint8_t* stored = Section(kSectionSprite) + 32;
  // The phase runs faster than the direction in the container, so the loops must nest this way for
  // stored to keep in step. Phase 1 of direction 1 is picture 1 + 1 * 3 = 4.
  for (int d = 0; d < kDirections; ++d) {
    for (int k = 0; k < kPhases; ++k) {
      SCOPED_TRACE(testing::Message() << "phase " << k << " direction " << d);
      const PictureValue& picture = sprite.Picture(k, d);
      EXPECT_EQ(picture.width(), kWidth);
      EXPECT_EQ(picture.height(), kHeight);
      EXPECT_EQ(picture.state(), kPictureCompressed);
      EXPECT_EQ(picture.body()->refs, kStaticBodyBias + 1);
      EXPECT_EQ(picture.body()->data, stored);
      EXPECT_EQ(std::vector<uint8_t>(picture.Pixels(), picture.Pixels() + picture.pixel_count()),
                pixels[size_t(k + d * kPhases)]);
      stored += 4 + ReadU32(stored);
    }
  }
}

TEST_F(LoaderTest, RestPhasesAreLimitedToThePhases) {
  struct Case {
    uint32_t phases, rest;
    int32_t expected;
  };
  // A rest of 5 is cut to the 3 phases. 0xFFFFFFFF must give 3 as well, which a plain signed
  // minimum would not do: it would take the value as -1 and keep it. A rest of 0 stays 0.
  const Case cases[] = {{3, 5, 3}, {3, 2, 2}, {3, 3, 3}, {3, 0xFFFFFFFF, 3}, {1, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.phases << " phases, rest " << k.rest);
    TestContainer c;
    c[kSectionSprite].U32(k.phases).U32(1).U32(k.rest).U16(1).U16(1).U32(55).U32(1000).F64(8);
    // With one direction the record needs one picture for each phase; with fewer, the sprite would
    // not fit its section and entry 0 would stay the empty sprite.
    for (uint32_t p = 0; p < k.phases; ++p) c[kSectionSprite].Counted(Compressed({9}, 1));
    c[kSectionSprite].count = 1;
    Load(c);
    ASSERT_EQ(Stacks.sprites.length(), 2);
    EXPECT_EQ(Stacks.sprites.Get(0).value.rest_phases(), k.expected);
  }
}

TEST_F(LoaderTest, SoundsAndMusicPointIntoTheContainer) {
  // 18 bytes of format header, the 32 extra bytes it announces and 10 bytes of sound, 60 in all.
  std::vector<uint8_t> format(18 + 32 + 10, 0x33);
  format[16] = 32;  // the format header's extra-bytes count
  format[17] = 0;
  TestContainer c;
  // PCM, a compressed sound with its header, and one too short for a header.
  c[kSectionSound].U32(6).U32(11025).U16(1).U8(2).U8(8).Bytes({1, 2, 3, 4, 5, 6});
  c[kSectionSound].U32(uint32_t(format.size())).U32(22050).U16(2).U8(1).U8(4).Bytes(format);
  c[kSectionSound].U32(10).U32(8000).U16(0x55).U8(1).U8(0).Bytes(std::vector<uint8_t>(10, 0xFF));
  c[kSectionSound].count = 3;
  c[kSectionMusic].Counted({'M', 'T', 'h', 'd'}).Counted({1, 2, 3, 4, 5, 6, 7});
  c[kSectionMusic].count = 2;
  Load(c);

  struct ExpectedSound {
    int32_t size, rate, tag, channels, bits, header;
  };
  // The last column is the part of the data that is header. PCM has none, the second sound has 18
  // + 32 = 50 bytes, and the third, with 10 bytes, is shorter than a header of 18, so its whole
  // data count as header.
  const ExpectedSound sounds[] = {{6, 11025, 1, 2, 8, 0},
                                  {int32_t(format.size()), 22050, 2, 1, 4, 50},
                                  {10, 8000, 0x55, 1, 0, 10}};
  ASSERT_EQ(Stacks.sounds.length(), 3);
  const uint8_t* record = Section(kSectionSound);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SoundValue& sound = Stacks.sounds.Get(i);
    EXPECT_EQ(sound.size(), sounds[i].size);
    EXPECT_EQ(sound.samples_per_second(), sounds[i].rate);
    EXPECT_EQ(sound.format_tag(), sounds[i].tag);
    EXPECT_EQ(sound.channels(), sounds[i].channels);
    EXPECT_EQ(sound.bits_per_sample(), sounds[i].bits);
    EXPECT_EQ(sound.header_size(), sounds[i].header);
    // 12 bytes stand before the data: size and rate with 4 each, the tag with 2, channels and bits
    // with 1 each. A compressed sound's format header is part of the data, so Data starts at it.
    EXPECT_EQ(sound.Data(), record + 12);
    EXPECT_EQ(sound.body()->refs, kStaticBodyBias + 1);
    record += 12 + ReadU32(record);
  }

  ASSERT_EQ(Stacks.musics.length(), 2);
  const uint8_t* music = Section(kSectionMusic);
  const int32_t music_sizes[] = {4, 7};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Stacks.musics.Get(i).size(), music_sizes[i]);
    // Music points behind its 4-byte count, whereas the image bodies point at theirs.
    EXPECT_EQ(Stacks.musics.Get(i).Data(), music + 4);
    EXPECT_EQ(Stacks.musics.Get(i).body()->refs, kStaticBodyBias + 1);
    music += 4 + music_sizes[i];
  }
}

TEST_F(LoaderTest, StaticSoundAndMusicBodiesAreCopiedBeforeAnyWrite) {
  TestContainer c;
  c[kSectionSound].U32(4).U32(44100).U16(1).U8(2).U8(16).Bytes({10, 20, 30, 40});
  c[kSectionSound].count = 1;
  c[kSectionMusic].Counted({'M', 'T', 'h', 'd', 0});
  c[kSectionMusic].count = 1;
  Load(c);
  const uint8_t* container_sound = Stacks.sounds.Get(0).Data();
  SoundValue sound = Stacks.sounds.Get(0);
  sound.body()->cached_buffer = &sound;  // as if the engine had played it
  // The body is shared with the stack and its data lie in the container, so asking for writable
  // data must first give this handle a body of its own. The checks below look at both sides: the
  // copy can change, while the container and the stack's entry keep their state.
  uint8_t* samples = sound.MutableData();
  ASSERT_NE(samples, container_sound);
  samples[0] = 99;
  EXPECT_EQ(container_sound[0], 10);
  EXPECT_EQ(std::vector<uint8_t>(samples + 1, samples + 4), (std::vector<uint8_t>{20, 30, 40}));
  EXPECT_EQ(sound.body()->refs, 1);
  // A buffer made from the old samples must not pass to a copy that is about to be changed, while
  // rate, channels and bits do pass to it.
  EXPECT_EQ(sound.body()->cached_buffer, nullptr);
  EXPECT_EQ(sound.samples_per_second(), 44100);
  EXPECT_EQ(sound.channels(), 2);
  EXPECT_EQ(sound.bits_per_sample(), 16);
  EXPECT_EQ(Stacks.sounds.Get(0).body()->refs, kStaticBodyBias + 1);
  // The made-up pointer was written into the body shared with the stack and is still there now
  // that sound has its own copy. It points to a local variable, so it is taken out before the test
  // ends.
  Stacks.sounds.Get(0).body()->cached_buffer = nullptr;

  MusicValue music = Stacks.musics.Get(0);
  uint8_t* midi = music.MutableData();
  ASSERT_NE(midi, Stacks.musics.Get(0).Data());
  // The length is given because the data end in a zero byte, where a plain C string would stop one
  // short.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(midi), 5), std::string("MThd\0", 5));
  EXPECT_EQ(music.size(), 5);
  EXPECT_EQ(Stacks.musics.Get(0).body()->refs, kStaticBodyBias + 1);

  // The empty values that out-of-range reads give.
  const SoundValue& empty = Stacks.sounds.Get(1);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.samples_per_second(), 22050);
  EXPECT_TRUE(empty.IsPcm());
  EXPECT_EQ(empty.channels(), 1);
  EXPECT_EQ(empty.bits_per_sample(), 16);
  EXPECT_EQ(empty.header_size(), 0);
  EXPECT_TRUE(Stacks.musics.Get(-1).IsEmpty());
  EXPECT_EQ(Stacks.musics.Get(-1).size(), 0);
}

TEST_F(LoaderTest, FreshStackElementsOfTheImageTypes) {
  TestContainer c;
  c[kSectionPicture].Counted(Compressed(Pattern(kIconPixels, 1), kIconSide));
  c[kSectionPicture].count = 1;
  Load(c);
  // A fresh icon is a body of its own, colour 0.
  const int32_t i = Stacks.icons.PushNew();
  const IconValue& icon = Stacks.icons.Get(i);
  // Only the stack holds the new icon; the cells of the default map share icon 0.
  EXPECT_EQ(icon.body()->refs, 1);
  EXPECT_EQ(std::vector<uint8_t>(icon.Pixels(), icon.Pixels() + kIconPixels),
            std::vector<uint8_t>(kIconPixels, 0));
  // A fresh map is cleared with icon 0; sides below 1 count as 1.
  struct Size {
    int32_t width, height, expected_width, expected_height;
  };
  for (const Size& s : {Size{4, 2, 4, 2}, Size{0, -3, 1, 1}}) {
    // The size {0, -3} must give a usable map of 1 x 1. PushNew returns the index of the new
    // entry, which Get then reads.
    const MapValue& map = Stacks.maps.Get(Stacks.maps.PushNew(s.width, s.height));
    ASSERT_EQ(map.width(), s.expected_width);
    ASSERT_EQ(map.height(), s.expected_height);
    for (int y = 0; y < map.height(); ++y) {
      for (int x = 0; x < map.width(); ++x) {
        EXPECT_TRUE(map.Cell(x, y).icon.SameBody(Stacks.icons.Get(0)));
        EXPECT_EQ(map.Cell(x, y).parameter, 0);
      }
    }
  }
  // A copy of a sprite entry shares the body and starts with fresh state;
  // a copy of an index out of range is the empty sprite.
  Stacks.sprites.At(0)->value.Attach(SpriteValue::NewBody(2, 2));
  // Set to values other than the initial ones, so that a copy that took over the whole entry, and
  // not just its body, would be noticed below.
  Stacks.sprites.At(0)->phase = 1;
  Stacks.sprites.At(0)->visible = true;
  const SpriteEntry& copy = Stacks.sprites.Get(Stacks.sprites.PushCopy(0));
  EXPECT_TRUE(copy.value.SameBody(Stacks.sprites.Get(0).value));
  EXPECT_EQ(copy.phase, 0);
  EXPECT_FALSE(copy.visible);
  EXPECT_EQ(copy.pending_phase, -1);
  const SpriteEntry& outside = Stacks.sprites.Get(Stacks.sprites.PushCopy(99));
  EXPECT_EQ(outside.value.body(), SpriteTraits::Empty());
}

// Damaged sections: the walk stops at the first record that does not fit,
// and everything before it stays loaded. Each damaged section is the last
// of its container, so a read past it leaves the container's block too
// (the sanitizer build reports it).
TEST_F(LoaderTest, ARecordPastItsSectionEndsThatSectionsWalk) {
  const std::vector<uint8_t> icon = Compressed(Pattern(kIconPixels, 5), kIconSide);
  struct Case {
    const char* name;
    std::function<void(TestContainer&)> write;
    // A function and not a number, because the stacks hold the result only after Load has run,
    // long after this table is built.
    std::function<int32_t()> loaded;
    int32_t expected;
  };
  const Case cases[] = {
      {"REAL count beyond its bytes",
       [](TestContainer& c) {
         // Three numbers and 4 stray bytes: the count promises five, but the fourth would need 8
         // bytes.
         c[kSectionReal].F64(1).F64(2).F64(3).U32(0);
         c[kSectionReal].count = 5;
       },
       [] { return Stacks.numbers.length(); }, 3},
      {"BOOL count beyond its bytes",
       [](TestContainer& c) {
         c[kSectionBool].U8(1).U8(0);
         c[kSectionBool].count = 1000000;
       },
       [] { return Stacks.bools.length(); }, 2},
      {"icon whose byte count runs past the section",
       [&](TestContainer& c) {
         // The second record claims 1000 bytes where 4 are left. The count of 3 must not lead the
         // walk to a further record either, since its start cannot be known.
         c[kSectionPicture].Counted(icon).U32(1000).U32(0);
         c[kSectionPicture].count = 3;
       },
       [] { return Stacks.icons.length(); }, 1},
      {"icon count field cut short",
       [&](TestContainer& c) {
         // Only 2 of the 4 bytes of the next count are there, so the remaining length has to be
         // checked before the count itself is read.
         c[kSectionPicture].Counted(icon).U16(1);
         c[kSectionPicture].count = 2;
       },
       [] { return Stacks.icons.length(); }, 1},
      {"map with more cells than the section holds",
       [](TestContainer& c) {
         // The first map is whole. The second claims 100000 * 100000 cells of 8 bytes, or
         // 80,000,000,000 bytes, a size that does not fit 32 bits, so the comparison with the 8
         // bytes left must not be made on a wrapped number.
         c[kSectionMap].U32(1).U32(1).U32(0).U32(0).U32(100000).U32(100000).U32(0).U32(0);
         c[kSectionMap].count = 2;
       },
       [] { return Stacks.maps.length(); }, 1},
      {"picture header cut short",
       [](TestContainer& c) {
         // A picture record begins with 12 bytes of sides and count, and the second one has only
         // 6.
         c[kSectionBackground].U32(1).U32(1).Counted(Compressed({7}, 1)).U32(1).U16(1);
         c[kSectionBackground].count = 2;
       },
       [] { return Stacks.pictures.length(); }, 1},
      {"picture stream past the section",
       [](TestContainer& c) {
         c[kSectionBackground].U32(4).U32(4).U32(64).U32(0);
         c[kSectionBackground].count = 1;
       },
       [] { return Stacks.pictures.length(); }, 0},
      {"sprite whose last picture runs past the section",
       [](TestContainer& c) {
         // The first picture is sound, but the second claims 50 bytes and has one. The sprite is
         // dropped as a whole, not kept with one picture. The sprite stack has two entries either
         // way, so the case asks whether entry 0 still has the empty body.
         c[kSectionSprite].U32(2).U32(1).U32(1).U16(1).U16(1).U32(55).U32(1000).F64(8);
         c[kSectionSprite].Counted(Compressed({9}, 1)).U32(50).U8(0);
         c[kSectionSprite].count = 1;
       },
       [] { return Stacks.sprites.Get(0).value.body() == SpriteTraits::Empty() ? 0 : 1; }, 0},
      {"sprite promising more pictures than bytes",
       [](TestContainer& c) {
         // 60000 * 60000 is 3,600,000,000 pictures, more than a signed 32-bit number holds, and
         // not one byte follows the header.
         c[kSectionSprite].U32(60000).U32(60000).U32(1).U16(1).U16(1).U32(55).U32(1000).F64(8);
         c[kSectionSprite].count = 1;
       },
       [] { return Stacks.sprites.Get(0).value.body() == SpriteTraits::Empty() ? 0 : 1; }, 0},
      {"sound data past the section",
       [](TestContainer& c) {
         c[kSectionSound].U32(2).U32(22050).U16(1).U8(1).U8(8).U8(1).U8(2);
         // The first sound takes 14 bytes and this header 12, so an end worked out as 26 +
         // 0x7FFFFFF0 passes the largest signed 32-bit number. A sum that wrapped to a negative
         // value would seem to fit.
         c[kSectionSound].U32(0x7FFFFFF0).U32(22050).U16(1).U8(1).U8(8).U32(0);
         c[kSectionSound].count = 2;
       },
       [] { return Stacks.sounds.length(); }, 1},
      {"music data past the section",
       [](TestContainer& c) {
         c[kSectionMusic].Counted({1, 2}).U32(100).U32(0);
         c[kSectionMusic].count = 2;
       },
       [] { return Stacks.musics.length(); }, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestContainer c;
    k.write(c);
    Load(c);
    EXPECT_EQ(k.loaded(), k.expected);
  }
}

TEST_F(LoaderTest, ATextBlockCutShortGivesEmptyTextsFromThere) {
  TestContainer c;
  c.AddTextBlock(9, {"one", "two"});
  // The last entry of the last block claims more bytes than remain.
  c[kSectionText].U32(5).U32(1250).U32(3).Bytes("jed").U32(40).Bytes("dv");
  // The block above was written by hand and not through AddTextBlock, so it has to be added to the
  // section's block count here.
  ++c[kSectionText].parameters[1];
  // Index 1 is Czech, which makes the damaged block the preferred one; in English the damage would
  // not show in these two texts.
  SelectLanguage(1);
  Load(c);
  ASSERT_EQ(Stacks.texts.length(), 2);
  EXPECT_EQ(Text(Stacks.texts.Get(0)), "jed");
  EXPECT_EQ(Text(Stacks.texts.Get(1)), "two");  // the Czech entry is unusable: English

  // A count far beyond the section's bytes is limited to what can be there.
  TestContainer huge;
  huge.AddTextBlock(9, {"x"});
  huge[kSectionText].count = 0x7FFFFFFF;
  Load(huge);
  // Each text needs at least its 4-byte length, so a quarter of the section's bytes is the most
  // texts it could hold. Without such a limit the count would ask for over two billion entries.
  EXPECT_LE(Stacks.texts.length(), int32_t(huge[kSectionText].bytes.size() / 4));
  EXPECT_EQ(Text(Stacks.texts.Get(0)), "x");
  // Entries within the limit that have no stored text behind them are still pushed, as empty
  // texts.
  EXPECT_EQ(Stacks.texts.Get(Stacks.texts.length() - 1).Length(), 0);
}

}  // namespace
}  // namespace kolvo
