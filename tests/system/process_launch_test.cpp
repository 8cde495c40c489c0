/*
 * Runs command lines through RunCommand with real child processes and checks the splitting of a
 * line into words and the making of folders. A directory change is carried out in the calling
 * process itself, so the tests move their own current directory and the fixture puts it back.
 * RunCommand returns the exit code of a program it waited for, and the file error flag tells a
 * command that could not be carried out from a program that ended with the same number.
 */
#include "system/process_launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/language.h"
#include "host/headless/headless_host.h"
#include "system/file_error.h"

namespace kolvo {
namespace {

namespace fs = std::filesystem;

// Every test runs in a directory of its own and leaves the process's
// current directory as it found it.
class ProcessLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_language_ = Language;
    saved_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "launch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The path is resolved because DirectoryChanges compares it with fs::current_path, which
    // reports the folder without symbolic links.
    root_ = fs::canonical(pattern);
    SetCurrentHost(&host_);
    ClearFileError();
  }
  void TearDown() override {
    // The process has to leave the folder before it is deleted.
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    Language = saved_language_;
    SetCurrentHost(nullptr);
    ClearFileError();
  }

  LanguageState saved_language_;
  fs::path saved_cwd_;
  fs::path root_;
  HeadlessHost host_;
};

TEST_F(ProcessLaunchTest, WaitingGivesTheExitCode) {
  struct Case {
    const char* command;
    int32_t result;
    bool file_error;
  };
  // A program ended by a signal gives 128 plus the signal's number, so TERM, which is 15, gives
  // 143. Both "false" and "C:" return 1 and differ only in the flag.
  const Case cases[] = {
      {"  true", 0, false},
      {"\t\r\n true", 0, false},
      {"false", 1, false},  // a real exit code 1: the flag tells them apart
      {"exit 7", 7, false},  // no such program: the shell runs it
      {"sh -c \"exit 3\"", 3, false},
      {"sh -c \"kill -TERM $$\"", 128 + 15, false},
      {"no-such-program-here --flag", 127, false},  // the shell started, and said so
      {"", 0, false},
      {"     ", 0, false},
      {"C:", 1, true},
      {"d:", 1, true},
  };
  for (const Case& c : cases) {
    ClearFileError();
    EXPECT_EQ(RunCommand(c.command, true), c.result) << c.command;
    EXPECT_EQ(TestFileError(), c.file_error) << c.command;
  }
}

TEST_F(ProcessLaunchTest, NotWaitingGivesZeroAndTheProgramRuns) {
  fs::current_path(root_);
  // The program ends with 1, but nobody waits for it, so the result is 0.
  EXPECT_EQ(RunCommand("false", false), 0);
  // The file may not exist yet when this call returns. The shell loop below is waited for and
  // polls until it appears, so the last check does not depend on timing.
  EXPECT_EQ(RunCommand("touch started", false), 0);
  EXPECT_FALSE(TestFileError());
  // The detached child runs on its own; a waited one after it ends later.
  EXPECT_EQ(RunCommand("sh -c \"while [ ! -e started ]; do sleep 0.01; done\"", true), 0);
  EXPECT_TRUE(fs::exists(root_ / "started"));
}

TEST_F(ProcessLaunchTest, ArgumentsArriveAsTheyWereQuoted) {
  // The script writes out.txt to its current directory, which it inherits from this process.
  fs::current_path(root_);
  // The program writes its arguments one a line.
  const std::string script = (root_ / "args.sh").string();
  {
    // The braces close the stream, so the script is complete and no longer open for writing when
    // it is run.
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > out.txt\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  struct Case {
    std::string arguments;
    std::string lines;
  };
  // Backslashes count only in front of a double quote, where each pair becomes one. Three and a
  // quote give \" as text; four and a quote give two backslashes and open a quoted part. A doubled
  // quote inside quotes yields one quote and the quoted part goes on. Single quotes are ordinary
  // characters.
  const Case cases[] = {
      {"a b\tc", "[a]\n[b]\n[c]\n"},
      {"\"a b\" c", "[a b]\n[c]\n"},
      {"a\\\\\\b d\"e f\"g h", "[a\\\\\\b]\n[de fg]\n[h]\n"},
      {"a\\\\\\\"b c", "[a\\\"b]\n[c]\n"},
      {"a\\\\\\\\\"b c\" d", "[a\\\\b c]\n[d]\n"},
      {"a\"b\"\" c d", "[ab\" c d]\n"},
      {"\"\" x", "[]\n[x]\n"},
      {"'not quoted'", "['not]\n[quoted']\n"},
  };
  for (const Case& c : cases) {
    // Without this, a run that wrote nothing would be judged by the output of the case before.
    fs::remove(root_ / "out.txt");
    // The program's own path is written with the other separator.
    std::string program = script;
    program[program.rfind('/')] = '\\';
    ASSERT_EQ(RunCommand("\"" + program + "\" " + c.arguments, true), 0) << c.arguments;
    std::ifstream in(root_ / "out.txt");
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines, c.lines) << c.arguments;
  }
}

TEST_F(ProcessLaunchTest, SplittingFollowsTheCommandLineRules) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Only the first word, the program, has its backslashes turned into slashes; "a\b" as an
  // argument stays as it is. An unclosed quote runs to the end of the line.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog", {"prog"}},
      {"\"C:\\Program Files\\x\" y", {"C:/Program Files/x", "y"}},
      {"dir\\prog \"a\\\"b\"", {"dir/prog", "a\"b"}},
      {"p  a\\b  \\\\", {"p", "a\\b", "\\\\"}},
      {"p \"unclosed quote", {"p", "unclosed quote"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
  }
}

TEST_F(ProcessLaunchTest, DirectoryChanges) {
  fs::create_directories(root_ / "a" / "b");
  fs::create_directories(root_ / "with space");
  struct Case {
    std::string command;
    fs::path start;
    fs::path end;
    int32_t result;
    bool file_error;
  };
  // Everything after "cd" up to the trailing blanks is one path, so "with space" needs no quotes.
  // A "cd" that the shell runs changes only the directory of that child, which is why the last row
  // ends where it started.
  const Case cases[] = {
      {"cd ..", root_ / "a", root_, 0, false},
      {"cd..", root_ / "a" / "b", root_ / "a", 0, false},
      {"CD \t a\\b \t", root_, root_ / "a" / "b", 0, false},
      {"cD\t" + (root_ / "a").string(), root_ / "with space", root_ / "a", 0, false},
      {"cd with space  ", root_, root_ / "with space", 0, false},
      {"cd\\", root_ / "a", "/", 0, false},
      {"cd/", root_ / "a", "/", 0, false},
      {"cd missing", root_, root_, 1, true},
      {"cd   ", root_, root_, 1, true},
      // "cd" alone and "cdx" are no directory changes: the shell runs them.
      {"cd", root_ / "a", root_ / "a", 0, false},
  };
  for (const Case& c : cases) {
    ClearFileError();
    // Earlier cases have moved the process, so each one sets its own starting point.
    fs::current_path(c.start);
    EXPECT_EQ(RunCommand(c.command, true), c.result) << c.command;
    EXPECT_EQ(fs::current_path(), c.end) << c.command;
    EXPECT_EQ(TestFileError(), c.file_error) << c.command;
  }
}

TEST_F(ProcessLaunchTest, CreateDirectoryPathMakesTheMissingParts) {
  fs::create_directories(root_ / "a");
  std::ofstream(root_ / "file") << "x";
  const std::string r = root_.string();
  struct Case {
    std::string path;
    bool result;
    std::vector<fs::path> made;
  };
  // Both separators may be mixed, and blanks and separators at the end are ignored. A folder that
  // is already there counts as success, but a regular file does not, whether in the middle of the
  // path or at its end.
  const Case cases[] = {
      {r + "\\a\\b\\c\\", true, {root_ / "a" / "b", root_ / "a" / "b" / "c"}},
      {"  " + r + "/x\\y/z \\ \\  ", true, {root_ / "x" / "y" / "z"}},
      {r + "\\a", true, {root_ / "a"}},
      {r + "\\file\\sub", false, {}},
      {r + "\\file", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateDirectoryPath(c.path), c.result) << c.path;
    for (const fs::path& dir : c.made) EXPECT_TRUE(fs::is_directory(dir)) << dir;
  }
  EXPECT_FALSE(fs::exists(root_ / "file" / "sub"));

  // A part that cannot be made ends the walk; what came before it stays.
  const std::string too_long(300, 'n');
  // A name of 300 characters exceeds the 255 bytes that common Linux file systems allow, so the
  // walk stops after k2.
  EXPECT_FALSE(CreateDirectoryPath(r + "\\k1\\k2\\" + too_long + "\\k4"));
  EXPECT_TRUE(fs::is_directory(root_ / "k1" / "k2"));

  // A relative path starts from the current directory.
  fs::current_path(root_);
  EXPECT_TRUE(CreateDirectoryPath("rel\\one\\two"));
  EXPECT_TRUE(fs::is_directory(root_ / "rel" / "one" / "two"));
}

TEST_F(ProcessLaunchTest, CreateDirectoryOneMakesOnlyTheLastPart) {
  fs::create_directories(root_ / "a");
  std::ofstream(root_ / "file") << "x";
  const std::string r = root_.string();
  struct Case {
    std::string path;
    bool result;
  };
  // The parent must already exist here: "missing\child" fails where CreateDirectoryPath would make
  // both. If only blanks and separators are left, there is nothing to make and the result is
  // false.
  const Case cases[] = {
      {r + "\\a\\new\\\\ ", true},
      {r + "\\a", true},  // already there
      {r + "\\missing\\child", false},
      {r + "\\file", false},
      {"", false},
      {" \\ ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateDirectoryOne(c.path), c.result) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "new"));
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(ProcessLaunchTest, PathsLeaveTheCodePageAsUtf8) {
  // This sets the global code page by which the path bytes are read; TearDown restores the saved
  // language.
  SelectLanguage(1);  // Czech: code page 1250
  ASSERT_EQ(Language.code_page, 1250u);
  const std::string r = root_.string();
  // "složka\čtení" in code page 1250.
  EXPECT_TRUE(CreateDirectoryPath(r + "\\slo\x9eka\\\xe8ten\xed"));
  // In code page 1250 the bytes 9E, E8 and ED are ž, č and í, and the names on disk must carry
  // them as UTF-8.
  EXPECT_TRUE(fs::is_directory(root_ / "složka" / "čtení"));
  fs::current_path(root_);
  EXPECT_EQ(RunCommand("cd slo\x9eka", true), 0);
  EXPECT_EQ(fs::current_path(), root_ / "složka");
}

}  // namespace
}  // namespace kolvo
