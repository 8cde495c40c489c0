/*
 * Checks case mapping, collation and conversion of single-byte text, all of which depend on the
 * global Language state. A test first sets the language or code page there, then calls the
 * functions, which take neither as a parameter. Expected bytes come from ICU directly or are
 * written out as escapes, so the code under test does not produce its own reference. The fixture
 * puts the global state back after each test.
 */
#include "values/text_locale.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "base/language.h"
#include "base/memory_manager.h"
#include "values/text_value.h"

namespace kolvo {
namespace {

// UTF-8 test text into a code page, with ICU directly.
std::string Encode(const std::string& utf8, uint32_t code_page) {
  std::string name = "windows-" + std::to_string(code_page);
  // A character of these single-byte pages takes at least one byte in UTF-8, so the result never
  // outgrows the input; the extra byte leaves room for the terminator ICU writes.
  std::string out(utf8.size() + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_convert(name.c_str(), "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                           static_cast<int32_t>(utf8.size()), &status);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
  // function that returns a string.
  EXPECT_TRUE(U_SUCCESS(status)) << utf8;
  out.resize(static_cast<size_t>(n));
  return out;
}

// Takes a copy and maps its bytes in place, so the length cannot change. The bytes are read in
// whatever language and code page are set at the time of the call.
std::string Upper(std::string s) {
  text_locale::ToUpper(reinterpret_cast<uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
  return s;
}
std::string Lower(std::string s) {
  text_locale::ToLower(reinterpret_cast<uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
  return s;
}

// Both texts are encoded in the current code page, so Use must come first; otherwise the bytes
// would belong to another page than the one being compared in.
bool LessOrEqualUtf8(const std::string& a, const std::string& b) {
  std::string ea = Encode(a, Language.code_page), eb = Encode(b, Language.code_page);
  return LessOrEqual(TextValue::FromBytes(ea.data(), static_cast<int32_t>(ea.size())),
                     TextValue::FromBytes(eb.data(), static_cast<int32_t>(eb.size())));
}

class TextLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::Initialise();
    saved_ = Language;
  }
  // Runs even when an ASSERT ends the test early, so a changed language never leaks into the next
  // test.
  void TearDown() override { Language = saved_; }
  void Use(uint32_t language_id, uint32_t code_page) {
    Language.language_id = language_id;
    Language.code_page = code_page;
  }
  LanguageState saved_;
};

TEST_F(TextLocaleTest, CaseMappingInEachLanguage) {
  struct Case {
    uint32_t language_id, code_page;
    std::string text, upper, lower;  // UTF-8
  };
  // Turkish keeps two separate pairs, so ılık becomes ILIK while ISI becomes ısı. In 1252, ÿ has
  // its capital in the page, but the capital of µ is a Greek letter outside it, so µ stays.
  const std::vector<Case> cases = {
      {0x05, 1250, "Žluťoučký kůň úpěl ďábelské ódy", "ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY",
       "žluťoučký kůň úpěl ďábelské ódy"},
      {0x15, 1250, "Zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "zażółć gęślą jaźń"},
      {0x1B, 1250, "Ľúbostná báseň, päť kôz", "ĽÚBOSTNÁ BÁSEŇ, PÄŤ KÔZ", "ľúbostná báseň, päť kôz"},
      // ß has no single capital in the code page: it stays and the length holds.
      {0x07, 1252, "Straße über Äpfel", "STRAßE ÜBER ÄPFEL", "straße über äpfel"},
      {0x09, 1252, "ÿ µ œ š", "Ÿ µ Œ Š", "ÿ µ œ š"},
      {0x19, 1251, "Привет, Ёжик!", "ПРИВЕТ, ЁЖИК!", "привет, ёжик!"},
      {0x1F, 1254, "İstanbul ılık ISI", "İSTANBUL ILIK ISI", "istanbul ılık ısı"},
      // Each Greek letter maps to its own capital, accents kept.
      {0x08, 1253, "Άλφα ώρα", "ΆΛΦΑ ΏΡΑ", "άλφα ώρα"},
  };
  for (const Case& c : cases) {
    Use(c.language_id, c.code_page);
    std::string text = Encode(c.text, c.code_page);
    std::string upper = Upper(text), lower = Lower(text);
    EXPECT_EQ(upper, Encode(c.upper, c.code_page)) << c.text;
    EXPECT_EQ(lower, Encode(c.lower, c.code_page)) << c.text;
    EXPECT_EQ(upper.size(), text.size());
  }
}

TEST_F(TextLocaleTest, AsciiMapsAlikeInEveryLanguage) {
  for (int index = 0; index < kLanguageCount; ++index) {
    const LanguageEntry& entry = LanguageTable[index];
    Use(entry.language_id, entry.code_page);
    std::string all;
    // Starts with a zero byte, so the mapping has to go by the length given and not stop at a
    // terminator.
    for (int b = 0; b < 128; ++b) all += static_cast<char>(b);
    std::string upper = Upper(all), lower = Lower(all);
    for (int b = 0; b < 128; ++b) {
      // The Turkish partners of these two letters, İ and ı, lie outside ASCII, so the distance of
      // 32 does not hold for them.
      bool turkish_i = entry.language_id == 0x1F && (b == 'i' || b == 'I');
      if (turkish_i) continue;
      char expected_upper = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : static_cast<char>(b);
      char expected_lower = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
      EXPECT_EQ(upper[b], expected_upper) << "language " << entry.language_id << " byte " << b;
      EXPECT_EQ(lower[b], expected_lower) << "language " << entry.language_id << " byte " << b;
    }
  }
}

TEST_F(TextLocaleTest, SwitchingLanguageOrCodePageChangesTheMapping) {
  struct Case {
    uint32_t language_id, code_page;
    // A hex escape ends at the first character that is not a hex digit, so "\xA3I" is two bytes:
    // 0xA3 and the letter I.
    std::string upper_of_b3_and_i;
  };
  // 0xB3 is ł in 1250, ³ in 1252, і in 1251; 'i' is special in Turkish only.
  const std::vector<Case> cases = {
      {0x15, 1250, "\xA3I"}, {0x09, 1252, "\xB3I"}, {0x19, 1251, "\xB2I"},
      {0x1F, 1254, "\xB3\xDD"}, {0x09, 1254, "\xB3I"}, {0x15, 1250, "\xA3I"},
  };
  // The order of the cases matters, as each follows a different setting. Between the two 1254
  // cases only the language changes, which shows that the code page alone does not decide, and the
  // last case returns to the first setting and must get its mapping back.
  for (const Case& c : cases) {
    Use(c.language_id, c.code_page);
    EXPECT_EQ(Upper("\xB3i"), c.upper_of_b3_and_i) << c.language_id << "/" << c.code_page;
  }
}

TEST_F(TextLocaleTest, CollationFollowsTheLanguage) {
  struct Case {
    uint32_t language_id, code_page;
    std::string a, b;
    bool less_or_equal;
  };
  // Some pairs appear in both directions to prove a strict order, while equal texts must give
  // true. By bytes, Äpfel (0xC4) would come after Birne (0x42), and a longer text comes after its
  // own prefix.
  const std::vector<Case> cases = {
      {0x05, 1250, "chata", "hrad", false},  // Czech: ch comes after h
      {0x09, 1252, "chata", "hrad", true},
      {0x05, 1250, "čaj", "dům", true},
      {0x07, 1252, "Äpfel", "Birne", true},  // not by byte value
      {0x1D, 1252, "öl", "zebra", false},    // Swedish: ö after z
      {0x07, 1252, "öl", "zebra", true},
      {0x19, 1251, "яблоко", "абрикос", false},
      {0x19, 1251, "абрикос", "яблоко", true},
      {0x09, 1252, "a", "A", true},  // lower case first
      {0x09, 1252, "A", "a", false},
      {0x09, 1252, "same", "same", true},
      {0x09, 1252, "", "", true},
      {0x09, 1252, "abc", "ab", false},
  };
  for (const Case& c : cases) {
    Use(c.language_id, c.code_page);
    EXPECT_EQ(LessOrEqualUtf8(c.a, c.b), c.less_or_equal) << c.a << " <= " << c.b << " in " << c.language_id;
  }
}

TEST_F(TextLocaleTest, EveryCharacterOfTheCodePageSurvivesTheWayThroughUtf16) {
  struct Case {
    uint32_t code_page;
    std::string undefined;  // bytes without a character
  };
  const std::vector<Case> cases = {
      {1250, ""}, {1251, ""}, {1252, ""}, {1253, "\xD2\xFF"}, {1254, ""}, {1257, "\xA1\xA5"},
  };
  for (const Case& c : cases) {
    // Only the code page is set, because these conversions are expected to give the same result in
    // any language.
    Language.code_page = c.code_page;
    std::string bytes, defined;
    // Byte 0 is left out, so byte b sits at index b - 1 from here on.
    for (int b = 1; b < 256; ++b) {
      bytes += static_cast<char>(b);
      if (c.undefined.find(static_cast<char>(b)) == std::string::npos) defined += static_cast<char>(b);
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    char16_t wide[255];
    // ASSERT, because the loop below reads all 255 elements and a short result would leave some of
    // them unset.
    ASSERT_EQ(text_locale::ToWide(p, 255, wide, 255), 255);
    for (int b = 1; b < 256; ++b) {
      bool undefined = c.undefined.find(static_cast<char>(b)) != std::string::npos;
      // A byte without a character still yields one unit, U+FFFD, so later bytes keep their
      // positions.
      EXPECT_EQ(wide[b - 1] == u'\uFFFD', undefined) << c.code_page << " byte " << b;
    }
    uint8_t back[255];
    // U+FFFD has no byte in the page and is dropped on the way back: 1253, with two undefined
    // bytes, returns 253 of the 255.
    int32_t n = text_locale::FromWide(wide, 255, back, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(n)), defined) << c.code_page;

    // Three bytes are enough for any single UTF-16 unit, such as the euro sign, which becomes E2
    // 82 AC.
    char utf8[255 * 3];
    int32_t utf8_length = text_locale::ToUtf8(p, 255, utf8, sizeof utf8);
    uint8_t from_utf8[255];
    n = text_locale::FromUtf8(utf8, utf8_length, from_utf8, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(from_utf8), static_cast<size_t>(n)), defined) << c.code_page;
  }
}

TEST_F(TextLocaleTest, ConversionsStopAtTheCapacityAndDropWhatDoesNotFit) {
  Language.code_page = 1252;
  uint8_t out[8] = {};
  // A length of -1 means read up to the terminator; the capacity then cuts the six letters to
  // three.
  EXPECT_EQ(text_locale::FromWide(u"abcdef", -1, out, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
  EXPECT_EQ(out[3], 0) << "nothing written past the capacity";

  char utf8[8] = {};
  const uint8_t e_acute[] = {'a', 0xE9, 0xE9};
  // The letter a takes one byte and é two. A second é would need five bytes in all, so the fourth
  // byte stays unused; with a capacity of 2 not even the first é fits.
  EXPECT_EQ(text_locale::ToUtf8(e_acute, 3, utf8, 4), 3);  // never half a character
  EXPECT_EQ(std::string(utf8, 3), "a\xC3\xA9");
  EXPECT_EQ(text_locale::ToUtf8(e_acute, 3, utf8, 2), 1);

  // Broken UTF-8 and characters outside the code page are dropped.
  EXPECT_EQ(text_locale::FromUtf8("a\xFF" "b\xE4\xB8\xAD" "c", -1, out, 8), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");

  // An unknown code page reads as 1252.
  Language.code_page = 4242;
  char16_t wide[2];
  EXPECT_EQ(text_locale::ToWide(reinterpret_cast<const uint8_t*>("\x80"), 1, wide, 2), 1);
  // Byte 0x80 is the euro sign in 1252 but a control character in Latin-1, so this tells the two
  // apart.
  EXPECT_EQ(wide[0], u'\u20AC');
}

TEST_F(TextLocaleTest, LocaleNames) {
  EXPECT_STREQ(text_locale::LocaleName(0x05), "cs");
  EXPECT_STREQ(text_locale::LocaleName(0x07), "de");
  EXPECT_STREQ(text_locale::LocaleName(0x15), "pl");
  EXPECT_STREQ(text_locale::LocaleName(0x1B), "sk");
  EXPECT_STREQ(text_locale::LocaleName(0x19), "ru");
  // An identifier without a name of its own falls back to English.
  EXPECT_STREQ(text_locale::LocaleName(0x77), "en");
  // Because of that fallback, a language added to the table without a locale name would quietly
  // act as English; this loop makes it fail here instead.
  for (const LanguageEntry& entry : LanguageTable) {
    if (entry.language_id != 0x09) {
      EXPECT_STRNE(text_locale::LocaleName(entry.language_id), "en") << entry.language_id;
    }
  }
}

}  // namespace
}  // namespace kolvo
