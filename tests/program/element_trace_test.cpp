// kolvo --trace: the lines of small programs exactly, the same run with and
// without the trace, and a trace file that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Drives the built kolvo-build and kolvo programs through the shell on small sources and checks
// exit codes, program output and trace files. Tests work in a directory of their own, which SetUp
// empties first; Shell changes into it, so commands name files relative to it and Read collects
// the results afterwards. Run compiles p.kls to p.klv and executes it headless, and leaves both
// p.klv and any trace.txt in place for a test that goes on with them.
class ElementTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KOLVO_BINARY_DIR) / "element_trace_test.work" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A trace.txt left from an earlier run would break the check that an untraced run writes none.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing trace shows up as a
    // failed comparison.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  int Shell(const std::string& command) {
    const int raw = std::system(("cd '" + dir_.string() + "' && " + command).c_str());
    // std::system returns a wait status, not the exit code. Exit codes lie in 0 to 255, so -1
    // cannot be mistaken for one.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Builds the source and runs it headless; the trace goes to trace.txt when asked.
  int Run(const std::string& source, bool trace, std::string* out) {
    // The temporary stream is closed at the end of this statement, so the compiler finds the whole
    // source on disk.
    std::ofstream(dir_ / "p.kls") << source;
    const std::string bin = KOLVO_BINARY_DIR;
    if (Shell("'" + bin + "/kolvo-build' p.kls -c p.klv") != 0) return -1;
    const int code = Shell("'" + bin + "/kolvo' --headless " + (trace ? "--trace trace.txt " : "") +
                           "p.klv > out.txt 2> err.txt");
    *out = Read(dir_ / "out.txt");
    return code;
  }

  fs::path dir_;
};

TEST_F(ElementTraceTest, LinesNameTheElementItsPlaceAndItsValue) {
  struct Case {
    const char* name;
    const char* body;
    const char* trace;
  };
  // Constants are compiled to their values, so their digits never run;
  // named parameters are read by their element and have no line of their own.
  const Case cases[] = {
      {"assignment", "number n body { n(+(2, 3)) }",
       "    num (main 1.1.1) = 2\n"
       "    num (main 1.1.2) = 3\n"
       "  + (main 1.1) = 5\n"
       "real n (main 1)\n"},
      {"branch", "logical b body { if { if_cond(not(b)) then { console_write(\"x\") } } }",
       "    bool b (main 1.1.1.1) = false\n"
       "  not (main 1.1.1) = true\n"
       "    text_const (main 1.2.1.1) = \"x\"\n"
       "  console_write (main 1.2.1)\n"
       "if (main 1)\n"},
      {"call", "body { return_code(twice(x(4))) }",
       "    num (main 1.1.1.1) = 4\n"
       "        real x (twice 1.1.1) = 4\n"
       "        num (twice 1.1.2) = 2\n"
       "      * (twice 1.1) = 8\n"
       "    real y (twice 1)\n"
       "  function twice (main 1.1) = 8\n"
       "return_code (main 1)\n"},
  };
  const std::string function = "function twice(number x) -> number y { body { y(*(x, 2)) } }\n";
  for (const Case& c : cases) {
    std::string out;
    // Only -1 is ruled out, since the call case hands 8 to return_code and need not end with 0.
    ASSERT_NE(Run(function + "main { " + c.body + " }\n", true, &out), -1) << c.name;
    EXPECT_EQ(Read(dir_ / "trace.txt"), c.trace) << c.name;
  }
}

TEST_F(ElementTraceTest, TheProgramRunsTheSameWithAndWithoutIt) {
  const std::string source = Read(fs::path(KOLVO_SOURCE_DIR) / "tests/programs/conditions.kls");
  std::string plain, traced;
  const int plain_code = Run(source, false, &plain);
  // The untraced run has to come first, because the traced one leaves trace.txt behind.
  EXPECT_FALSE(fs::exists(dir_ / "trace.txt"));
  const int traced_code = Run(source, true, &traced);
  EXPECT_EQ(plain_code, traced_code);
  EXPECT_EQ(plain, traced);
  // Two runs that failed alike would also compare equal; output must exist for the match to count.
  EXPECT_FALSE(plain.empty());
  EXPECT_GT(Read(dir_ / "trace.txt").size(), 1000u);
}

TEST_F(ElementTraceTest, TheDesktopHostTracesTheSame) {
  const std::string source = Read(fs::path(KOLVO_SOURCE_DIR) / "tests/programs/conditions.kls");
  std::string out;
  ASSERT_EQ(Run(source, true, &out), 0);
  const std::string headless = Read(dir_ / "trace.txt");
  // Without this, a desktop run that wrote no trace would be compared with the headless file and
  // pass.
  fs::remove(dir_ / "trace.txt");
  const std::string bin = KOLVO_BINARY_DIR;
  const int code = Shell("QT_QPA_PLATFORM=offscreen '" + bin + "/kolvo' --ticks 5 --trace trace.txt p.klv > out.txt 2> err.txt");
  // The message is checked along with the code, so that another failure ending in 252 is not
  // skipped.
  if (code == 252 && Read(dir_ / "err.txt").find("no desktop host") != std::string::npos) {
    GTEST_SKIP() << "this runtime was built without the desktop host";
  }
  EXPECT_EQ(code, 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(dir_ / "trace.txt"), headless);
}

TEST_F(ElementTraceTest, AnUnwritableTraceFileIsAUsageError) {
  std::ofstream(dir_ / "p.kls") << "main { body { } }\n";
  const std::string bin = KOLVO_BINARY_DIR;
  // The build must succeed first, so that the 2 below can only come from running with the bad
  // trace path.
  ASSERT_EQ(Shell("'" + bin + "/kolvo-build' p.kls -c p.klv"), 0);
  EXPECT_EQ(Shell("'" + bin + "/kolvo' --headless --trace no/such/dir/t.txt p.klv 2> err.txt"), 2);
  const std::string err = Read(dir_ / "err.txt");
  EXPECT_EQ(err, "kolvo: cannot write the trace file 'no/such/dir/t.txt'\n");
}

}  // namespace
