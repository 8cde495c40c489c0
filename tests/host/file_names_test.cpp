#include "host/file_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kolvo {
namespace {

namespace fs = std::filesystem;

// Every test runs in a folder of its own that holds drive D: and the user's
// data folder; the real home is never touched.
class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "names-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern).string();
    fs::create_directories(root_ + "/d");
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    SetDrives("D=" + root_ + "/d");
  }
  void TearDown() override {
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    unsetenv("KOLVO_DRIVES");
    unsetenv("XDG_DATA_HOME");
    ReloadDriveTable();
  }
  void SetDrives(const std::string& setting) {
    setenv("KOLVO_DRIVES", setting.c_str(), 1);
    ReloadDriveTable();
  }
  void Touch(const std::string& relative) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  fs::path saved_cwd_;
  std::string root_;
};

std::string Letters(const std::vector<DriveEntry>& table) {
  std::string letters;
  for (const DriveEntry& entry : table) letters += entry.letter;
  return letters;
}

TEST_F(FileNamesTest, TheDriveTableComesFromTheEnvironment) {
  struct Case {
    std::string setting;
    std::string letters;
    std::vector<std::pair<char, std::string>> folders;
  };
  const std::string c_folder = root_ + "/data/kolvo/drive_c";
  const Case cases[] = {
      {"", "CZ", {{'C', c_folder}, {'Z', "/"}}},
      {"d=/mnt/x/;E=rel//sub", "CDEZ",
       {{'D', "/mnt/x"}, {'E', saved_cwd_.string() + "/rel/sub"}, {'Z', "/"}}},
      // Replacing, removing, and skipping what is not LETTER=PATH.
      {"C=/c2;Z=;bad;1=/x;=;  F=/f", "CF", {{'C', "/c2"}, {'F', "/f"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SetDrives(c.setting);
    EXPECT_EQ(Letters(DriveTable()), c.letters);
    for (const auto& [letter, folder] : c.folders) {
      const DriveEntry* found = nullptr;
      for (const DriveEntry& entry : DriveTable()) {
        if (entry.letter == letter) found = &entry;
      }
      ASSERT_NE(found, nullptr) << letter;
      EXPECT_EQ(found->folder, folder) << letter;
    }
    uint32_t mask = 0;
    for (char letter : c.letters) mask |= 1u << (letter - 'A');
    EXPECT_EQ(LogicalDrives(), mask);
  }
  // Without XDG_DATA_HOME the folder lies in the home's data folder.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", (root_ + "/home").c_str(), 1);
  SetDrives("");
  EXPECT_EQ(DriveTable()[0].folder, root_ + "/home/.local/share/kolvo/drive_c");
}

TEST_F(FileNamesTest, TheUserFolderIsMadeOnFirstUse) {
  SetDrives("");
  const std::string folder = root_ + "/data/kolvo/drive_c";
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(DriveFolder('c'), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(HostPathOf("C:\\x.txt"), folder + "/x.txt");
  EXPECT_EQ(DriveFolder('Q'), std::nullopt);
}

TEST_F(FileNamesTest, WindowsNamesBecomePathsOfThisSystem) {
  fs::create_directories(root_ + "/d/sub");
  fs::current_path(root_ + "/d/sub");
  struct Case {
    const char* name;
    std::optional<std::string> path;
  };
  const std::string d = root_ + "/d";
  const Case cases[] = {
      {"D:\\a\\b.txt", d + "/a/b.txt"},
      {"d:/a\\\\b.txt", d + "/a/b.txt"},
      {"D:a\\b.txt", d + "/a/b.txt"},  // no per-drive directory: from the root
      {"D:", d},
      {"D:\\", d},
      {"D:\\a\\..\\..\\..\\x", d + "/x"},  // never above the drive's root
      {"D:\\.\\a\\.\\b", d + "/a/b"},
      {"\\x\\y", d + "/x/y"},  // the current directory's drive
      {"a\\b", "a/b"},
      {"..\\..\\x", "../../x"},
      {"a\\..", "."},
      {"Z:\\etc", "/etc"},
      {"Q:\\x", std::nullopt},  // not in the table
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HostPathOf(c.name), c.path);
  }
  // A name ends at its first 0 byte, as the platform reads it.
  EXPECT_EQ(HostPathOf(std::string_view("D:\\a\0ignored", 12)), d + "/a");
}

TEST_F(FileNamesTest, PartsMatchWithoutRegardToCase) {
  Touch("d/Data/File.TXT");
  Touch("d/Data/Sub/Deep.bin");
  Touch("d/two/ab");
  Touch("d/two/AB");
  Touch("d/Žluť/Čaj.txt");
  const std::string d = root_ + "/d";
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"D:\\DATA\\file.txt", d + "/Data/File.TXT"},
      {"D:\\data\\SUB\\DEEP.BIN", d + "/Data/Sub/Deep.bin"},
      {"D:\\two\\ab", d + "/two/ab"},  // as written when it exists
      {"D:\\two\\Ab", d + "/two/Ab"},  // two candidates: none is taken
      {"D:\\missing\\DATA", d + "/missing/DATA"},  // nothing below a missing part
      {"D:\\data\\new.txt", d + "/Data/new.txt"},
      {"D:\\žLUŤ\\čAJ.TXT", d + "/Žluť/Čaj.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HostPathOf(c.name), c.path);
  }
  // Texts of a code page are converted on the way: 0x8E is Ž in 1250.
  EXPECT_EQ(HostPathOfCodePage("D:\\\x8Elu\x9D\\x", 1250), d + "/Žluť/x");
}

TEST_F(FileNamesTest, PathsOfThisSystemGetWindowsNames) {
  SetDrives("D=" + root_ + "/d;E=" + root_ + "/d/e");
  fs::create_directories(root_ + "/d/e");
  struct Case {
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {root_ + "/d/a/b", "D:\\a\\b"},
      {root_ + "/d", "D:\\"},
      {root_ + "/d/", "D:\\"},
      {root_ + "/d/e/f", "E:\\f"},  // the longest folder that holds it
      {root_ + "/dx", "Z:" + root_ + "/dx"},
      {"/", "Z:\\"},
      {"/usr//bin", "Z:\\usr\\bin"},
      {"rel/name", "rel\\name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string expected = c.name;
    for (char& ch : expected) {
      if (ch == '/') ch = '\\';
    }
    EXPECT_EQ(WindowsNameOf(c.path), expected);
  }
  // Without Z: a path outside every folder keeps its place from the root.
  SetDrives("Z=;D=" + root_ + "/d");
  EXPECT_EQ(WindowsNameOf("/usr/bin"), "\\usr\\bin");
  // A folder reached through a symbolic link gets its letter too.
  fs::create_directory_symlink(root_ + "/d", root_ + "/link");
  SetDrives("D=" + root_ + "/link");
  EXPECT_EQ(WindowsNameOf(root_ + "/d/x"), "D:\\x");
  EXPECT_EQ(WindowsNameInCodePage(root_ + "/d/Žluť", 1250), "D:\\\x8Elu\x9D");
}

TEST(Wildcards, MatchAsWindowsMatches) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "readme", true},  // every name, with a dot or without
      {"*.*", "a.b.c", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "anything.at.all", true},
      {"*.txt", "NOTES.TXT", true},
      {"*.TXT", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", "..", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"??", "ab", true},
      {"??", "a", true},  // at the end of the name a ? stands for nothing
      {"ab??", "abcde", false},
      {"file?.txt", "file.txt", true},  // and before a dot
      {"file?.txt", "file1.txt", true},
      {"file?.txt", "file12.txt", false},
      {"a?c", "a.c", false},  // a ? never takes a dot
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*ab", "aab", true},
      {"report.*", "report", true},  // ".*" also takes the name without extension
      {"report.*", "report.doc", true},
      {"report.*", "reporter", false},
      {"*.", "readme", true},  // "." at the end: names without a dot
      {"*.", "read.me", false},
      {"data", "DATA", true},
      {"straße", "STRASSE", true},  // full case folding
      {"čaj.*", "ČAJ.TXT", true},
      {"?", "ž", true},  // one character, not one byte
      {"*", "*star", true},  // a star in the name is only a character
      {"a*", "a*", true},
      {"*x", "*y", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST_F(FileNamesTest, FindFilesListsInNameOrderWithTheDots) {
  for (const char* name : {"b.txt", "A.txt", "c.doc", "a.doc", "readme", "sub/x.txt"}) {
    Touch(std::string("d/") + name);
  }
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"D:\\*.txt", {"A.txt", "b.txt"}},
      {"D:\\*.DOC", {"a.doc", "c.doc"}},
      // The root of a drive has no "." and "..".
      {"D:\\*.*", {"a.doc", "A.txt", "b.txt", "c.doc", "readme", "sub"}},
      {"D:\\sub\\*", {".", "..", "x.txt"}},
      {"d:\\SUB\\*.txt", {"x.txt"}},
      {"D:\\readme", {"readme"}},
      {"D:\\README", {"readme"}},
      {"D:\\sub", {"sub"}},
      {"D:\\sub\\", {}},  // a separator at the end matches nothing
      {"D:\\none\\*", {}},
      {"Q:\\*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FindFiles(c.pattern), c.names);
  }
  // Relative patterns look in the current directory.
  fs::current_path(root_ + "/d/sub");
  EXPECT_EQ(FindFiles("*.*"), (std::vector<std::string>{".", "..", "x.txt"}));
  fs::current_path(root_ + "/d");
  EXPECT_EQ(FindFiles("*.doc"), (std::vector<std::string>{"a.doc", "c.doc"}));
}

}  // namespace
}  // namespace kolvo
