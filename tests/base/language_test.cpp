/*
 * Checks the language table, the state derived from it, the reading of locale settings and the
 * conversion between code pages and UTF-8. Table texts are decoded with their entry's own code
 * page and compared with readable UTF-8 literals, and two of them are also encoded back to pin the
 * stored bytes. SelectLanguage writes the global Language, so its tests share a fixture that
 * returns to English afterwards. The remaining tests compare return values and depend on no order.
 */
#include "base/language.h"

#include <gtest/gtest.h>

#include <string>

#include "host/code_page.h"
#include "host/locale_language.h"

namespace kolvo {
namespace {

struct MessageSet {
  int index;  // an entry that uses the set
  const char* cancel;
  const char* all_files;
  const char* memory_caption;
  const char* memory_message;
};

// The texts as a person reads them (UTF-8); the table holds them 8-bit in
// each entry's code page.
const MessageSet kMessageSets[] = {
    {5, "Cancel", "All files", "Insufficient Memory",
     "Sorry, this program will be terminated due to the insufficient memory!"},
    {1, "Storno", "Všechny soubory", "Nedostatek paměti",
     "Lituji, program bude ukončen z důvodu nedostatku paměti!"},
    {3, "Abbrechen", "Alle Dateien", "Speicherplatzmangel",
     "Ich bedauere, das Programm wird wegen Speicherplatzmangel beendet!"},
    {14, "Anuluj", "Wszystkie pliki", "Brak pamięci",
     "Żałuję, program będzie zakończeny z powodu braku pamięci!"},
    {19, "Storno", "Všetky súbory", "Nedostatok pamäti",
     "Ľutujem, program bude ukončený z dôvodu nedostatku pamäti!"},
};

TEST(LanguageTable, MessageTextsReadBackThroughTheirCodePage) {
  for (const MessageSet& set : kMessageSets) {
    const LanguageEntry& entry = LanguageTable[set.index];
    SCOPED_TRACE("entry " + std::to_string(set.index));
    // Decoding uses the entry's own page, so a right text stored beside a wrong page fails as soon
    // as it holds an accented letter that the two pages place differently.
    EXPECT_EQ(CodePageToUtf8(entry.cancel_text, entry.code_page), set.cancel);
    EXPECT_EQ(CodePageToUtf8(entry.all_files_text, entry.code_page), set.all_files);
    EXPECT_EQ(CodePageToUtf8(entry.memory_caption, entry.code_page), set.memory_caption);
    EXPECT_EQ(CodePageToUtf8(entry.memory_message, entry.code_page), set.memory_message);
    // The other direction pins the exact bytes: one byte per character.
    EXPECT_EQ(Utf8ToCodePage(set.memory_message, entry.code_page), entry.memory_message);
    // This text is accented in entries 1 and 19, so there the comparison tests more than ASCII.
    EXPECT_EQ(Utf8ToCodePage(set.all_files, entry.code_page), entry.all_files_text);
  }
}

TEST(LanguageTable, EntriesWithoutTheirOwnSetUseEnglishTexts) {
  for (int i = 0; i < kLanguageCount; ++i) {
    // These four entries have texts of their own and are checked through kMessageSets. Entry 5 is
    // not skipped, since its texts are the English ones. An entry that gains its own set must be
    // added to both places.
    if (i == 1 || i == 3 || i == 14 || i == 19) continue;
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(LanguageTable[i].memory_caption, "Insufficient Memory");
    EXPECT_EQ(LanguageTable[i].cancel_text, "Cancel");
    // A null pointer here goes with the English texts.
    EXPECT_EQ(LanguageTable[i].texts, nullptr);
  }
}

TEST(LanguageTable, EveryCodePageOfTheTableIsKnownToIcu) {
  for (const LanguageEntry& entry : LanguageTable) {
    // Needed because a conversion with an unknown page quietly reads as 1252, so a mistyped page
    // would give wrong letters rather than an error.
    EXPECT_TRUE(IsCodePageKnown(entry.code_page)) << entry.code_page;
  }
}

TEST(LanguageTable, FindsIdsInTableOrderAndRefusesOthers) {
  struct Case {
    uint32_t id;
    int index;
  };
  // The ids are primary language numbers without a region: 0x05 finds entry 1, but the full
  // identifier 0x405 is refused. The other refused ids include zero and gaps such as 0x0D. A miss
  // gives -1.
  const Case cases[] = {{0x02, 0}, {0x05, 1},  {0x09, 5},  {0x0C, 8},  {0x15, 14},
                        {0x19, 17}, {0x1B, 19}, {0x1F, 22}, {0x00, -1}, {0x0D, -1},
                        {0x11, -1}, {0x405, -1}, {0x20, -1}};
  for (const Case& c : cases) EXPECT_EQ(FindLanguageIndex(c.id), c.index) << c.id;
}

class SelectLanguageTest : public ::testing::Test {
 protected:
  // Language is global and outlives the test, so English is put back for whatever runs next.
  void TearDown() override { SelectLanguage(kEnglishIndex); }
};

TEST_F(SelectLanguageTest, DerivesStateFromTheEntry) {
  struct Case {
    int index;
    uint32_t id;
    uint32_t code_page;
    uint32_t charset;
    int fallback;
    char separator;
  };
  // Entries 1 and 19 name each other as fallback, so a fallback can be followed once but not until
  // it ends. Entry 5 names itself. It is also the one case with a point as separator; the others
  // use a comma.
  const Case cases[] = {
      {5, 0x09, 1252, 0, 5, '.'},    {1, 0x05, 1250, 238, 19, ','},
      {14, 0x15, 1250, 238, 1, ','}, {19, 0x1B, 1250, 238, 1, ','},
      {3, 0x07, 1252, 0, 5, ','},    {17, 0x19, 1251, 204, 5, ','},
      {0, 0x02, 1251, 204, 5, ','},  {22, 0x1F, 1254, 162, 5, ','},
  };
  for (const Case& c : cases) {
    // The state is not reset between cases, so a field that a call failed to rewrite would keep
    // the previous value and show up where the two cases differ.
    SelectLanguage(c.index);
    SCOPED_TRACE("index " + std::to_string(c.index));
    EXPECT_EQ(Language.current_index, c.index);
    EXPECT_EQ(Language.language_id, c.id);
    EXPECT_EQ(Language.code_page, c.code_page);
    EXPECT_EQ(Language.charset, c.charset);
    EXPECT_EQ(Language.fallback_index, c.fallback);
    EXPECT_EQ(Language.decimal_separator, c.separator);
  }
}

TEST_F(SelectLanguageTest, OutOfRangeIndexSelectsEnglish) {
  // kLanguageCount is the first index past the table.
  for (int index : {-1, kLanguageCount, 1000}) {
    // Moves away from English first; otherwise a call that did nothing would pass.
    SelectLanguage(1);
    SelectLanguage(index);
    EXPECT_EQ(Language.current_index, kEnglishIndex);
    EXPECT_EQ(Language.language_id, 9u);
    EXPECT_EQ(Language.decimal_separator, '.');
  }
}

TEST(LocaleLanguage, TakesTheFirstSetVariableAndItsLanguagePart) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* code;
  };
  // The order is lc_all, lc_messages, lang, and an empty string counts as unset. "C.UTF-8" does
  // count as set: it ends the search with an empty code even though lang names Czech. The language
  // part stops before the underscore and is lowered, so "EN_us" gives "en".
  const Case cases[] = {
      {nullptr, nullptr, "cs_CZ.UTF-8", "cs"},
      {"pl_PL.UTF-8", "de_DE", "cs_CZ.UTF-8", "pl"},
      {"", "de_DE@euro", "cs_CZ", "de"},
      {nullptr, "", "sk", "sk"},
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, "POSIX", ""},
      {"C.UTF-8", nullptr, "cs_CZ.UTF-8", ""},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "EN_us", "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleLanguageCode(c.lc_all, c.lc_messages, c.lang), c.code)
        << (c.lang ? c.lang : "(unset)");
  }
}

TEST(LocaleLanguage, MapsCodesToLangIdsAndCodePages) {
  struct Case {
    const char* code;
    uint32_t langid;
    uint32_t code_page;
  };
  // The low part of each identifier is the primary language and the rest the region: 0x0405 is
  // 0x0400 plus language 0x05. An empty or unknown code gets the values of "en", 0x0409 and 1252.
  const Case cases[] = {
      {"cs", 0x0405, 1250}, {"pl", 0x0415, 1250}, {"sk", 0x041B, 1250},
      {"hu", 0x040E, 1250}, {"de", 0x0407, 1252}, {"en", 0x0409, 1252},
      {"ru", 0x0419, 1251}, {"bg", 0x0402, 1251}, {"el", 0x0408, 1253},
      {"tr", 0x041F, 1254}, {"he", 0x040D, 1255}, {"ar", 0x0401, 1256},
      {"lt", 0x0427, 1257}, {"sv", 0x041D, 1252}, {"", 0x0409, 1252},
      {"xx", 0x0409, 1252},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LangIdForLanguageCode(c.code), c.langid) << c.code;
    EXPECT_EQ(AnsiCodePageForLanguageCode(c.code), c.code_page) << c.code;
  }
  // Every language of the table can be reached from some locale.
  for (const LanguageEntry& entry : LanguageTable) {
    bool reached = false;
    for (const char* code : {"bg", "cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "is",
                             "it", "nl", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sq", "sv",
                             "tr"}) {
      // The low byte alone is compared, because the table stores ids without the region: "cs"
      // gives 0x0405, whose low byte 0x05 is entry 1.
      reached = reached || (LangIdForLanguageCode(code) & 0xFF) == entry.language_id;
    }
    EXPECT_TRUE(reached) << entry.language_id;
  }
}

TEST(LocaleLanguage, ParsesConfiguredLanguageNumbers) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  // Decimal and 0x forms cover the full 32-bit range, and the next value up is refused instead of
  // wrapping to 0. Since "0" is a valid number, failure has to be an empty optional. Signs,
  // leading blanks, trailing letters, a bare "0x" and null all fail.
  const Case cases[] = {
      {"21", 21u},           {"0x15", 0x15u},       {"0X1b", 0x1Bu},  {"0", 0u},
      {"4294967295", 0xFFFFFFFFu}, {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"4294967296", std::nullopt}, {"0x100000000", std::nullopt},
      {"", std::nullopt},    {"0x", std::nullopt},  {"-1", std::nullopt},
      {" 21", std::nullopt}, {"21a", std::nullopt}, {"polish", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLanguageNumber(c.text), c.value) << (c.text ? c.text : "(null)");
  }
}

TEST(CodePage, ConvertsBothWaysAndSubstitutesWhatDoesNotFit) {
  // The euro sign sits at 0x80 in most Windows pages but at 0x88 in Cyrillic.
  EXPECT_EQ(CodePageToUtf8("\x80", 1250), "€");
  EXPECT_EQ(CodePageToUtf8("\x88", 1251), "€");
  EXPECT_EQ(CodePageToUtf8("\x80", 1251), "Ђ");
  // The same byte is a different letter on the next line, under page 1253.
  EXPECT_EQ(CodePageToUtf8("\xc0", 1251), "А");
  EXPECT_EQ(CodePageToUtf8("\xc0", 1253), "ΐ");
  EXPECT_EQ(Utf8ToCodePage("Привет", 1251), "\xcf\xf0\xe8\xe2\xe5\xf2");
  // One question mark stands for each character, not each byte: the input has two characters in
  // five UTF-8 bytes. The first is not replaced by a plain "r" either.
  EXPECT_EQ(Utf8ToCodePage("ř日", 1252), "??");
  // Broken UTF-8 (a file name in another encoding) still converts, byte by byte.
  EXPECT_EQ(Utf8ToCodePage("a\xff" "b\xc3", 1252), "a?b?");
  // An unknown page reads as 1252.
  EXPECT_EQ(CodePageToUtf8("\xe9", 99999), "é");
  EXPECT_EQ(CodePageToUtf8("", 1250), "");
}

}  // namespace
}  // namespace kolvo
