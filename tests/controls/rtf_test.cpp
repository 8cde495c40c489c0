/*
 * Checks the conversion between lists of formatted text runs and RTF in both directions. WriteRtf
 * is compared with exact bytes and ReadRtf with hand-made runs; then the two are chained, so that
 * runs written and read come back equal and writing them again gives the same bytes. Cut off,
 * unbalanced and deeply nested input must still give definite runs. The texts in the runs are
 * UTF-8, while the code page is passed to both functions for the RTF side.
 */
#include "controls/rtf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kolvo {
namespace {

RichRun Plain(const char* text) {
  RichRun run;
  run.text = text;
  return run;
}

TEST(RtfTest, WritesTheHeaderFontsColoursAndFormats) {
  RichRun bold = Plain("Hi ");
  bold.bold = true;
  RichRun red = Plain("there\r\nnext");
  // The lowest byte is red, so 0x0000FF is written as \red255\green0\blue0. It becomes \cf1
  // because entry 0 of the colour table is the empty one before the first semicolon.
  red.colour = 0x0000FF;
  red.face = "Courier New";
  EXPECT_EQ(WriteRtf({bold, red}, 1252),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier "
            "New;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs20 \\b Hi \\b0\\f1\\cf1 there\\par\r\nnext\\par\r\n}\r\n");
  // Without runs there is no colour table, yet the one empty paragraph is still closed with \par.
  EXPECT_EQ(WriteRtf({}, 1250),
            "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs20 \\par\r\n}\r\n");
}

TEST(RtfTest, WhatIsWrittenReadsBackAsItWas) {
  auto with = [](const char* text, auto change) {
    RichRun run = Plain(text);
    change(run);
    return run;
  };
  const std::vector<std::vector<RichRun>> documents = {
      {Plain("plain")},
      {Plain("two\r\nparagraphs\r\n\r\nand an empty one")},
      {with("bold", [](RichRun& r) { r.bold = true; }), Plain(" then plain")},
      {with("all", [](RichRun& r) {
         r.italic = true;
         r.underline = true;
         r.strike_out = true;
       })},
      {with("big", [](RichRun& r) { r.half_points = 48; }), Plain("normal")},
      {with("Times", [](RichRun& r) { r.face = "Times New Roman"; })},
      {with("green", [](RichRun& r) { r.colour = 0x00FF00; }),
       with("blue", [](RichRun& r) { r.colour = 0xFF0000; })},
      {Plain("caf\xC3\xA9 {braces} back\\slash\ttab")},      // é is a byte of 1252
      {Plain("\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC")},         // Cyrillic and € outside or inside
  };
  for (const auto& runs : documents) {
    SCOPED_TRACE(runs.front().text);
    const std::string rtf = WriteRtf(runs, 1252);
    // The field's own face and size are written out, and read back as such.
    std::vector<RichRun> expected = runs;
    for (RichRun& run : expected) {
      if (run.face.empty()) run.face = "Arial";
      if (run.half_points == 0) run.half_points = 20;
    }
    EXPECT_EQ(ReadRtf(rtf, 1252), expected) << rtf;
    // The runs read back name Arial and size 20 where the originals left them open, and must still
    // give the same bytes.
    EXPECT_EQ(WriteRtf(ReadRtf(rtf, 1252), 1252), rtf);
  }
}

TEST(RtfTest, ReadsWhatRichEditFieldsWrite) {
  const struct {
    const char* rtf;
    std::vector<RichRun> expected;
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}"
       "{\\*\\generator Riched20 5.50;}\\viewkind4\\uc1\\pard\\f0\\fs20 \\'9ala\\'9ek\\par\r\n}",
       {[] {
         RichRun r = Plain("\xC5\xA1" "la" "\xC5\xBE" "k");  // šlažk in 1250
         r.face = "Arial";
         r.half_points = 20;
         return r;
       }()}},
      {"{\\rtf1 a{\\b b}c\\par}", {Plain("a"), [] { RichRun r = Plain("b"); r.bold = true; return r; }(),
                                   Plain("c")}},
      {"{\\rtf1\\uc1 x\\u8364?y}", {Plain("x\xE2\x82\xACy")}},
      {"{\\rtf1\\uc2 \\u-3913??z}", {Plain("\xEF\x82\xB7z")}},
      {"{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}text}", {Plain("text")}},
      {"{\\rtf1 \\b on\\b0 off \\plain x}",
       {[] { RichRun r = Plain("on"); r.bold = true; return r; }(), Plain("off x")}},
      {"{\\rtf1 tab\\tab end\\line next}", {Plain("tab\tend\r\nnext")}},
      {"{\\rtf1 unclosed {\\i group", {Plain("unclosed "),
                                     [] { RichRun r = Plain("group"); r.italic = true; return r; }()}},
      {"}}}{\\rtf1 }} after", {Plain(" after")}},
      {"{\\rtf1 cut \\'4", {Plain("cut 4")}},
      {"{\\rtf1 cut \\", {Plain("cut ")}},
      {"{\\rtf1 \\fs99999999999999 big}", {[] { RichRun r = Plain("big"); r.half_points = 3276; return r; }()}},
  };
  // Input that is cut off still gives its text, surplus closing braces are passed over, and an
  // oversized \fs is held at 3276.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(ReadRtf(c.rtf, 1252), c.expected);
  }
}

TEST(RtfTest, DeepNestingIsFollowedToItsLimitAndNoFurther) {
  std::string rtf = "{\\rtf1 ";
  for (int k = 0; k < 10000; ++k) rtf += "{\\b ";
  rtf += "deep";
  for (int k = 0; k < 10000; ++k) rtf += "}";
  rtf += " out}";
  // Closing braces must be matched even for groups beyond the limit: after 10000 of them the
  // reader has to be back in the outer group, or " out" would come out bold or be lost.
  const std::vector<RichRun> runs = ReadRtf(rtf, 1252);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].text, "deep");
  EXPECT_FALSE(runs[1].bold);
  EXPECT_EQ(runs[1].text, " out");
}

TEST(RtfTest, WhatIsReadWritesToAFixedPoint) {
  // Inputs the fuzzer once found: a face name made of a brace, control
  // characters and NUL bytes in the text.
  for (const char* name : {"fixed_point_1.rtf", "fixed_point_2.rtf", "simple.rtf"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(KOLVO_SOURCE_DIR) + "/tests/fuzz/seeds/rtf_reader_fuzz/" + name,
                       std::ios::binary);
    ASSERT_TRUE(file.is_open());
    std::stringstream bytes;
    bytes << file.rdbuf();
    // The first pass may change the file's bytes, so its output, not the file, is what the second
    // pass has to reproduce.
    const std::string once = WriteRtf(ReadRtf(bytes.str(), 1252), 1252);
    EXPECT_EQ(WriteRtf(ReadRtf(once, 1252), 1252), once);
  }
}

TEST(RtfTest, OnlyTextsStartingWithTheMarkAreRichText) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1}"));
  EXPECT_FALSE(LooksLikeRtf(" {\\rtf1}"));
  // A text shorter than the mark fails even though it agrees as far as it goes.
  EXPECT_FALSE(LooksLikeRtf("{\\rt"));
  EXPECT_FALSE(LooksLikeRtf(""));
}

}  // namespace
}  // namespace kolvo
