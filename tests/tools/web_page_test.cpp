// kolvo-build --web: the page is the browser runtime's page with the
// program's container in place of its mark, and every kind of program file
// gives its container.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/builder/executable_writer.h"
#include "tools/builder/program_compiler.h"
#include "tools/builder/web_page.h"

namespace kolvo::builder {
namespace {

namespace fs = std::filesystem;

// The tests go from the smallest step to the whole command: Base64 on its own, MakeWebPage on
// strings in memory, then ContainerOfProgramFile and kolvo-build on real files. The file-based
// tests share a fixture that compiles hello.kls into container_ afresh for each test, so it serves
// both as input and as the expected result. Two of them also need the kolvo or kolvo-build binary
// to be present in KOLVO_BINARY_DIR.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(WebPageTest, Base64PadsEachRemainder) {
  struct Case {
    std::string in;
    std::string out;
  };
  // One leftover byte gives two '=' and two leftover bytes give one. The binary rows reach the
  // last two letters of the alphabet: 00 ff fe splits into the six-bit values 0, 15, 63, 62, hence
  // "AP/+". Their explicit lengths matter, since a literal that starts with a zero byte would
  // otherwise make an empty string.
  const Case cases[] = {
      {"", ""},           {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},  {std::string("\xfb\xef", 2), "++8="},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> in = Bytes(c.in);
    EXPECT_EQ(Base64(in.data(), in.size()), c.out) << "input of " << c.in.size() << " bytes";
  }
}

TEST(WebPageTest, ContainerReplacesTheMarkOnce) {
  const std::string runtime = std::string("<p>a</p>") + kWebProgramMark + "<script>run()</script>";
  std::string page, error;
  ASSERT_TRUE(MakeWebPage(runtime, Bytes("KLV"), &page, &error)) << error;
  // "KLV" is 4b 4c 56, which splits into 18, 52, 49, 22 and so reads "S0xW".
  EXPECT_EQ(page, "<p>a</p><script>var KOLVO_PROGRAM = \"S0xW\";</script><script>run()</script>");
  EXPECT_EQ(page.find(kWebProgramMark), std::string::npos);
}

TEST(WebPageTest, PageWithoutMarkIsRefused) {
  // The preset text shows whether the failing call touched its output.
  std::string page = "unchanged", error;
  EXPECT_FALSE(MakeWebPage("<html>no mark</html>", Bytes("KLV"), &page, &error));
  EXPECT_NE(error.find("not a Kolvo browser runtime"), std::string::npos) << error;
  EXPECT_EQ(page, "unchanged");
}

class WebProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: ctest runs them side by side.
    dir_ = fs::path(KOLVO_BINARY_DIR) / "web_page_test.work" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Results left by an earlier run must go, or a stale file could satisfy a later check.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    container_ = CompileSourceFile(std::string(KOLVO_SOURCE_DIR) + "/tests/programs/hello.kls");
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a reader or child process opens the returned path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path dir_;
  std::vector<uint8_t> container_;
};

TEST_F(WebProgramFileTest, ContainerAndExecutableGiveTheSameContainer) {
  std::vector<uint8_t> executable;
  std::string error;
  ASSERT_TRUE(BuildExecutable(std::string(KOLVO_BINARY_DIR) + "/kolvo", container_, &executable, &error))
      << error;
  for (const std::string& path : {Write("hello.klv", container_), Write("hello", executable)}) {
    std::vector<uint8_t> found;
    ASSERT_TRUE(ContainerOfProgramFile(path, &found, &error)) << path << ": " << error;
    EXPECT_EQ(found, container_) << path;
  }
}

TEST_F(WebProgramFileTest, FilesWithoutProgramAreRefused) {
  struct Case {
    std::string path;
    std::string message;
  };
  // An empty file can be read and so counts as one without a program; only the path that was never
  // written gives the read error.
  const Case cases[] = {
      {Write("notes.txt", Bytes("just text, no program")), "holds no Kolvo program"},
      {Write("empty.klv", {}), "holds no Kolvo program"},
      {(dir_ / "missing.klv").string(), "cannot read"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> found;
    std::string error;
    EXPECT_FALSE(ContainerOfProgramFile(c.path, &found, &error)) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
  }
}

// The command: a page from a source and from a container, and a clear
// error when no browser runtime is there.
TEST_F(WebProgramFileTest, CommandWritesThePageOrSaysWhatIsMissing) {
  const std::string runtime = Write("kolvo-web.html", Bytes(std::string("<html>") + kWebProgramMark + "</html>"));
  const std::string builder = std::string(KOLVO_BINARY_DIR) + "/kolvo-build";
  const std::string source = std::string(KOLVO_SOURCE_DIR) + "/tests/programs/hello.kls";
  const std::string klv = Write("hello.klv", container_);
  const std::string expected = "<html><script>var KOLVO_PROGRAM = \"" +
                               Base64(container_.data(), container_.size()) + "\";</script></html>";
  for (const std::string& program : {source, klv}) {
    const std::string page = (dir_ / "page.html").string();
    // Both programs must yield the same page, so the first round's file would hide a second round
    // that wrote nothing.
    fs::remove(page);
    const std::string command = "'" + builder + "' --web '" + program + "' --web-runtime '" + runtime +
                                "' -o '" + page + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(page, std::ios::binary);
    // For the source this also requires the command to compile to the same bytes as
    // CompileSourceFile did in SetUp.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected) << program;
  }
  const std::string err = (dir_ / "err").string();
  // The variable is set for this one command and names a file that is never created; stderr goes
  // to a file so that the message can be checked.
  const std::string none = "KOLVO_WEB_RUNTIME='" + (dir_ / "nothing.html").string() + "' '" + builder +
                           "' --web '" + source + "' -o '" + (dir_ / "none.html").string() + "' 2> '" + err + "'";
  EXPECT_NE(std::system(none.c_str()), 0);
  std::ifstream in(err);
  const std::string message(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(message.find("cannot read the browser runtime"), std::string::npos) << message;
  // A failed run must leave no output page behind.
  EXPECT_FALSE(fs::exists(dir_ / "none.html"));
}

}  // namespace
}  // namespace kolvo::builder
