/*
 * Checks reading and editing of INI-style text held in a string. ProfileValue looks a key up
 * within a section, and WithProfileValue returns the text with that key set, added or removed. The
 * edits are compared byte for byte with the wanted text and then read back through ProfileValue,
 * so the two functions must agree on sections, keys and letter case.
 */
#include "host/profile_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kolvo {
namespace {

// The bytes 0xC8 and 0xE8 are È and è in this code page, which is what lets them match without
// regard to case.
constexpr uint32_t kWestern = 1252;

TEST(ProfileFile, ValuesAreFoundAsTheProfileCallsFindThem) {
  // Mixes CRLF, LF and a lone CR as line ends. The A after \xC8 is spelled \x41 because a plain A
  // would be read as another digit of the hex escape.
  const std::string file =
      "; a comment\r\n"
      "[LANGID 9]\r\n"
      "report.txt = Report  \r\n"
      "  Plan.DOC=\"  Quoted plan  \"\r\n"
      "empty=\r\n"
      "bare\r\n"
      ";hidden.txt=no\r\n"
      "[ langid 5 ]\n"
      "report.txt=Zpr\xE1va\n"
      "report.txt=second\n"
      "\xC8\x41J.txt=upper\r"
      "[LANGID 9]\r\n"
      "late.txt=second section\r\n";
  struct Case {
    const char* section;
    const char* key;
    // Keeps a key with an empty value ("") apart from a key that is not found (nullopt).
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"LANGID 9", "report.txt", "Report"},   // trimmed
      {"langid 9", "REPORT.TXT", "Report"},   // sections and keys without regard to case
      {"LANGID 9", "plan.doc", "  Quoted plan  "},  // quotes keep what they enclose
      {"LANGID 9", "empty", ""},
      {"LANGID 9", "bare", ""},
      {"LANGID 9", ";hidden.txt", std::nullopt},  // a comment is no key
      {"LANGID 9", "late.txt", std::nullopt},     // only the first section of a name
      {"LANGID 5", "report.txt", "Zpr\xE1va"},    // LF line ends; the first key of a name
      {"LANGID 5", "\xE8\x61j.TXT", "upper"},     // case of the code page (È / è); CR line end
      {"LANGID 7", "report.txt", std::nullopt},
      {"LANGID 9", "missing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key);
    EXPECT_EQ(ProfileValue(file, c.section, c.key, kWestern), c.value);
  }
  EXPECT_EQ(ProfileValue("", "a", "b", kWestern), std::nullopt);
  // Without a closing bracket the rest of the line is the section name, and a last line without a
  // line end still counts.
  EXPECT_EQ(ProfileValue("[unclosed\nk=v", "unclosed", "k", kWestern), "v");
}

TEST(ProfileFile, WritingChangesOnlyWhatItMust) {
  struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> value;
    std::string want;
  };
  // One section ends its lines with CRLF and the other with LF, so an edit that normalized line
  // ends would show up in the comparison.
  const std::string two =
      "[LANGID 9]\r\na.txt=A\r\nb.txt=B\r\n\r\n[LANGID 5]\n\xE8.txt=cz\n";
  const Case cases[] = {
      {"new file", "", "LANGID 9", "a.txt", "Alias", "[LANGID 9]\r\na.txt=Alias\r\n"},
      {"new section at the end", "[X]\r\nk=v", "LANGID 5", "a.txt", "A5",
       "[X]\r\nk=v\r\n[LANGID 5]\r\na.txt=A5\r\n"},
      {"replaced in place, the line end kept", two, "langid 5", "\xC8.TXT", "new",
       "[LANGID 9]\r\na.txt=A\r\nb.txt=B\r\n\r\n[LANGID 5]\n\xC8.TXT=new\n"},
      {"added after the section's last entry", two, "LANGID 9", "c.txt", "C",
       "[LANGID 9]\r\na.txt=A\r\nb.txt=B\r\nc.txt=C\r\n\r\n[LANGID 5]\n\xE8.txt=cz\n"},
      {"added to a last section without a line end", "[S]\r\nk=v", "S", "n", "w",
       "[S]\r\nk=v\r\nn=w\r\n"},
      {"removed", two, "LANGID 9", "A.TXT", std::nullopt,
       "[LANGID 9]\r\nb.txt=B\r\n\r\n[LANGID 5]\n\xE8.txt=cz\n"},
      {"removing what is not there", two, "LANGID 7", "a.txt", std::nullopt, two},
      {"removing a missing key", two, "LANGID 9", "z.txt", std::nullopt, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // nullopt asks for removal. Otherwise the view points into the case's own string, which
    // outlives the call.
    const std::optional<std::string_view> value =
        c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
    const std::string changed = WithProfileValue(c.file, c.section, c.key, value, kWestern);
    EXPECT_EQ(changed, c.want);
    // For a removal both sides are nullopt: the key must no longer be found.
    EXPECT_EQ(ProfileValue(changed, c.section, c.key, kWestern), c.value);
  }
}

}  // namespace
}  // namespace kolvo
