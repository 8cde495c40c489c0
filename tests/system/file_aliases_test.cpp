/*
 * Checks how the display name of a file is looked up in the ALIASES.INI beside it and how it is
 * stored there, with one section per language. The fixture makes a throwaway folder act as drive
 * D:, so a test can plant an alias file with Put, call the functions with D: names and compare the
 * bytes OnDisk reads back. The global Language decides which section is asked first, so
 * UseLanguages comes before the lookups. The last test goes through element 751, which takes its
 * file from the read or write name and reports failure through the file error flag.
 */
#include "system/file_aliases.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/language.h"
#include "host/file_names.h"
#include "system/file_error.h"
#include "system/file_manager.h"
#include "system/system_bindings.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"

namespace kolvo {
namespace {

namespace fs = std::filesystem;

// Registration happens in this initializer, ahead of the test run; GoogleTest owns the environment
// and deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::EmptyValuesEnvironment);

// SelectLanguage takes these table indexes, while the section names carry the ids on the right:
// kCzech writes [LANGID 5].
constexpr int kCzech = 1;    // language id 5
constexpr int kGerman = 3;   // 7
constexpr int kEnglish = 5;  // 9
constexpr int kSlovak = 19;  // 27

class FileAliasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_language_ = Language;
    saved_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "alias-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern).string();
    fs::create_directories(root_ + "/d/data");
    setenv("XDG_DATA_HOME", (root_ + "/xdg").c_str(), 1);
    setenv("KOLVO_DRIVES", ("D=" + root_ + "/d").c_str(), 1);
    // The table is reloaded only after KOLVO_DRIVES is set, so that D: stands for this test's
    // folder.
    ReloadDriveTable();
    fs::current_path(root_ + "/d");
    ResetFileManager();
    ClearFileError();
  }
  void TearDown() override {
    // The order matters: the manager is reset while its folder still exists, the process leaves
    // the folder before it is deleted, and the drive table is reloaded once the variable is gone.
    ResetFileManager();
    ClearFileError();
    Language = saved_language_;
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    unsetenv("KOLVO_DRIVES");
    unsetenv("XDG_DATA_HOME");
    ReloadDriveTable();
  }
  void UseLanguages(int current, int startup) {
    SelectLanguage(current);
    Language.startup_index = startup;
  }
  void Put(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ + "/d/" + relative, std::ios::binary) << bytes;
  }
  std::string OnDisk(const std::string& relative) {
    // A missing file also reads as an empty string, so a test that must tell the two apart asks
    // fs::exists.
    std::ifstream in(root_ + "/d/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  LanguageState saved_language_;
  fs::path saved_cwd_;
  std::string root_;
};

std::string Bytes(const TextValue& text) { return std::string(text.CStr(), text.Length()); }
TextValue T(const std::string& bytes) {
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST_F(FileAliasTest, WithoutAnAliasFileTheNameWithoutExtensionIsTheAlias) {
  UseLanguages(kEnglish, kEnglish);
  struct Case {
    const char* file;
    const char* alias;
  };
  // The name is cut at its first dot, so archive.tar.gz gives "archive" and not "archive.tar". A
  // path that ends in a separator has no name and gives an empty alias.
  const Case cases[] = {
      {"D:\\data\\report.txt", "report"},
      {"D:\\data\\archive.tar.gz", "archive"},
      {"D:notes.md", "notes"},
      {"plain", "plain"},
      {"D:\\data\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(FileAlias(T(c.file))), c.alias) << c.file;
  }
  const AliasLocation location = AliasLocationOf(T("D:\\data\\report.txt"));
  EXPECT_EQ(Bytes(location.alias_file), "D:\\data\\ALIASES.INI");
  EXPECT_EQ(Bytes(location.key), "report.txt");
  EXPECT_EQ(Bytes(AliasLocationOf(T("D:x.txt")).alias_file), "D:ALIASES.INI");
}

TEST_F(FileAliasTest, TheLanguagesAreTriedInTheirOrder) {
  // The file is found without regard to case, like the sections and keys.
  Put("data/aliases.ini",
      "[LANGID 9]\r\nboth.txt=English both\r\nen.txt=English only\r\nempty.txt=English empty\r\n"
      "[langid 5]\r\nBOTH.TXT = \"Czech both\" \r\ncz.txt=Czech only\r\nempty.txt=\r\n"
      "[LANGID 27]\r\nsk.txt=Slovak only\r\n");
  struct Case {
    int current;
    int startup;
    const char* file;
    const char* alias;
  };
  // German has no section in the file, so its rows show the fallback alone. With German current
  // and Czech at start-up, both.txt finds nothing under 7, then takes "Czech both" from 5 before 9
  // is asked; the blanks and quotes around that value are dropped.
  const Case cases[] = {
      {kCzech, kCzech, "both.txt", "Czech both"},       // the current language first
      {kCzech, kCzech, "en.txt", "English only"},       // then English
      {kEnglish, kEnglish, "cz.txt", "Czech only"},     // then every other in table order
      {kGerman, kCzech, "both.txt", "Czech both"},      // the start-up language before English
      {kGerman, kGerman, "both.txt", "English both"},
      {kGerman, kGerman, "sk.txt", "Slovak only"},
      {kCzech, kCzech, "empty.txt", "English empty"},   // an empty value counts as none
      {kEnglish, kEnglish, "none.txt", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UseLanguages(c.current, c.startup);
    EXPECT_EQ(Bytes(FileAlias(T(std::string("D:\\DATA\\") + c.file))), c.alias);
  }
}

TEST_F(FileAliasTest, StoringWritesTheCurrentLanguagesSectionSafely) {
  UseLanguages(kCzech, kCzech);
  EXPECT_TRUE(StoreFileAlias(T("D:\\data\\report.txt"), T("Zpr\xE1va")));
  EXPECT_EQ(OnDisk("data/ALIASES.INI"), "[LANGID 5]\r\nreport.txt=Zpr\xE1va\r\n");
  UseLanguages(kEnglish, kCzech);
  EXPECT_TRUE(StoreFileAlias(T("D:\\data\\report.txt"), T("Report")));
  // The key matches without regard to case, so this replaces the English line instead of adding a
  // second one, and the line takes the new spelling.
  EXPECT_TRUE(StoreFileAlias(T("D:\\data\\REPORT.TXT"), T("The report")));
  EXPECT_EQ(OnDisk("data/ALIASES.INI"),
            "[LANGID 5]\r\nreport.txt=Zpr\xE1va\r\n[LANGID 9]\r\nREPORT.TXT=The report\r\n");
  EXPECT_EQ(Bytes(FileAlias(T("D:\\data\\report.txt"))), "The report");
  // An empty text removes the alias; the other language's stays.
  EXPECT_TRUE(StoreFileAlias(T("D:\\data\\report.txt"), T("")));
  // With the English line gone, the lookup falls back to the start-up language, which is Czech
  // here.
  EXPECT_EQ(Bytes(FileAlias(T("D:\\data\\report.txt"))), "Zpr\xE1va");
  // The file was replaced whole each time: no temporary file is left.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_ + "/d/data")) ++entries;
  // The one entry is ALIASES.INI. No report.txt was ever created, so an alias can be stored for a
  // name that has no file.
  EXPECT_EQ(entries, 1);
  // Removing from a directory without an alias file changes nothing.
  EXPECT_TRUE(StoreFileAlias(T("D:\\x.txt"), T("")));
  EXPECT_FALSE(fs::exists(root_ + "/d/ALIASES.INI"));
  // A directory that is not there cannot hold one.
  EXPECT_FALSE(StoreFileAlias(T("D:\\missing\\x.txt"), T("x")));
}

TEST_F(FileAliasTest, TheElementsUseTheReadAndTheWriteFile) {
  UseLanguages(kEnglish, kEnglish);
  auto element = [](CodeType context, std::vector<test::Element> operands) {
    return test::CallIn(SystemBindingGroups(), 751, context, std::move(operands));
  };
  auto read_alias = [&] {
    test::Code code(element(CodeType::kText, {}));
    return Bytes(code.Run([] {
      // Starting from "stale" shows that an empty result was really assigned and not just left
      // alone.
      TextValue value = TextValue::FromString("stale");
      EvaluateText(value);
      return value;
    }));
  };
  // Without names: the flag, and an empty text.
  EXPECT_EQ(read_alias(), "");
  EXPECT_TRUE(TestFileError());
  ClearFileError();
  test::Code(element(CodeType::kCommand, {test::Text("x")})).Command();
  EXPECT_TRUE(TestFileError());
  ClearFileError();

  // This relative name is resolved from the current directory, the root of D:. The read name below
  // reaches the same alias by its full path and in other letter case.
  SetWriteName(T("data\\song.mid"));
  test::Code(element(CodeType::kCommand, {test::Text("Our song")})).Command();
  EXPECT_FALSE(TestFileError());
  SetReadName(T("D:\\Data\\Song.mid"));
  EXPECT_EQ(read_alias(), "Our song");
  SetWriteName(T("Q:\\song.mid"));
  test::Code(element(CodeType::kCommand, {test::Text("x")})).Command();
  EXPECT_TRUE(TestFileError());
}

}  // namespace
}  // namespace kolvo
