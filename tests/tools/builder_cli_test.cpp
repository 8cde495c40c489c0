// kolvo-build as a command: outputs, exit statuses, error messages, and no
// half-written files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/builder_runs.h"
#include "tools/builder/program_compiler.h"

namespace kolvo::builder {
namespace {

namespace fs = std::filesystem;

using test::Result;

// Adds a listing of the working folder to the shared fixture, so that tests can check which files
// a run of the command leaves there, not just what it prints.
class BuilderCliTest : public test::BuilderFolderTest {
 protected:
  void SetUp() override { MakeFolder("builder_cli_test.work"); }

  // Files other than the captured output streams.
  std::vector<std::string> Files() {
    // Directory iteration has no fixed order, so the names are sorted to compare with a
    // written-out list. Subfolders are listed as well.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name != "stdout" && name != "stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Used where a container is written or listed but not run. The test that runs a program writes its
// own source, with return code 0.
const char* kHello = "main { body { console_mode console_write(\"hi\") return_code(3) } }\n";

TEST_F(BuilderCliTest, WritesTheContainer) {
  Write("hello.kls", kHello);
  Result r = Run("hello.kls -c hello.klv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string bytes = Read(dir_ / "hello.klv");
  // The same source compiled in this process. The command was given a relative name and this call
  // a path with the folder, so equality also demands that the way the source is named does not
  // reach the container.
  std::vector<uint8_t> expected = CompileSourceFile((dir_ / "hello.kls").string());
  EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));
  struct stat st;
  ASSERT_EQ(stat((dir_ / "hello.klv").c_str(), &st), 0);
  // The mask drops the file type bits. Others may read the container but nobody may execute it; a
  // file left with the private mode of mkstemp, 0600, would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The exact list also shows that no temporary file stays behind.
  EXPECT_EQ(Files(), (std::vector<std::string>{"hello.kls", "hello.klv"}));
}

TEST_F(BuilderCliTest, ErrorsLeaveNoOutputBehind) {
  Write("bad.kls", "// a bad program\nmain {\n  body { console_mode\n    frobnicate }\n}\n");
  // An existing output has to survive a failed build, so it must not be opened for writing before
  // the compilation succeeds.
  Write("old.klv", "previous contents");
  Result r = Run("bad.kls -c old.klv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "bad.kls:4:5: unknown name 'frobnicate'\n");
  EXPECT_EQ(Read(dir_ / "old.klv"), "previous contents");
  // Asks for both kinds of output at once; neither may appear after the error.
  Result r2 = Run("bad.kls -c new.klv -o new");
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.kls", "old.klv"}));
}

TEST_F(BuilderCliTest, UsageErrors) {
  // Status 2 stands for a wrong command line, status 1 for a command that was understood but whose
  // file could not be read. x.kls is never created, so the rows with status 2 also show that the
  // options are checked before the source is opened.
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"", 2, "kolvo-build: no source file given"},
      {"x.kls", 2, "kolvo-build: no output given"},
      {"x.kls -c", 2, "kolvo-build: -c needs a file name"},
      {"x.kls --frob", 2, "kolvo-build: unknown option '--frob'"},
      {"--source", 2, "kolvo-build: --source needs a file name"},
      {"-d out x.kls -c x.klv", 2, "kolvo-build: -d goes with --source"},
      {"--source a.klv x.kls", 2, "kolvo-build: --source takes only"},
      {"missing.kls -c out.klv", 1, "missing.kls:1:1: cannot read the source"},
      {"--dump missing.klv", 1, "missing.klv: cannot read the file"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // A usage error is one line.
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    }
  }
  // Folders count too, so the refused `-d out` must not have created `out`.
  EXPECT_TRUE(Files().empty());
}

TEST_F(BuilderCliTest, DumpsContainersAndReportsDamage) {
  Write("hello.kls", kHello);
  ASSERT_EQ(Run("hello.kls -c hello.klv").status, 0);
  Result dump = Run("--dump hello.klv");
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("hello.klv: container file"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("      digit_3 flags 0x00 import "), std::string::npos) << dump.out;
  std::string bytes = Read(dir_ / "hello.klv");
  // The listing starts with the file's first 700 bytes intact and the rest gone, as after a broken
  // copy.
  Write("cut.klv", bytes.substr(0, 700));
  Result cut = Run("--dump cut.klv");
  EXPECT_EQ(cut.status, 1);
  // The damage is reported in the listing on standard output; the exit status tells scripts about
  // it.
  EXPECT_NE(cut.out.find("damaged: section "), std::string::npos) << cut.out;
}

TEST_F(BuilderCliTest, WritesAnExecutableThatRunsByItself) {
  fs::path runtime = fs::path(KOLVO_BINARY_DIR) / "kolvo";
  // The executable is built from the runtime, so without one there is nothing to test, and the
  // test is skipped rather than failed.
  if (!fs::exists(runtime)) GTEST_SKIP() << "the runtime is not built";
  Write("hello.kls", "main { body { return_code(0) } }\n");
  Result r = Run("hello.kls -o hello");
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat((dir_ / "hello").c_str(), &st), 0);
  // Unlike a container, this output needs the execute bits.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  Result dump = Run("--dump hello");
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.out.find("hello: executable, container at file offset "), std::string::npos) << dump.out;
  // Headless: the machine running the tests may have no display for the window.
  std::string command = "KOLVO_OPTIONS=--headless '" + (dir_ / "hello").string() + "' > /dev/null 2>&1";
  // std::system returns a wait status, not the exit code. WIFEXITED comes first because
  // WEXITSTATUS means nothing for a process ended by a signal.
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  // --runtime names another runtime; a file that is none is refused.
  Write("not_runtime", "plain text");
  Result bad = Run("hello.kls -o other --runtime not_runtime");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("'not_runtime' is not a Kolvo runtime"), std::string::npos) << bad.err;
  // Checked before the next run, which writes a file of this same name.
  EXPECT_FALSE(fs::exists(dir_ / "other"));
  Result given = Run("hello.kls -o other --runtime '" + runtime.string() + "'");
  EXPECT_EQ(given.status, 0) << given.err;
  // Naming the runtime of the build folder gives the same bytes as naming none, so that runtime is
  // also the default here.
  EXPECT_EQ(Read(dir_ / "other"), Read(dir_ / "hello"));
}

}  // namespace
}  // namespace kolvo::builder
