// The input script as outside input: numbers past the 64-bit range are bad
// lines (never wrapped into small ones), and only a regular file or a pipe
// of at most kMaxInputScriptBytes is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/input_script.h"

namespace kolvo {
namespace {

TEST(InputScriptNumbersTest, NumbersPastTheRangeAreBadLines) {
  struct Case {
    const char* text;
    const char* message;  // null: the script is good
    uint64_t tick = 0;
    uint32_t code = 0;
  };
  const Case cases[] = {
      // 2^64 + 65 in hexadecimal and decimal: once read as key 65.
      {"0x10000000000000041 keydown 65", "line 1: bad tick \"0x10000000000000041\""},
      {"1 keydown 0x10000000000000041", "line 1: bad virtual-key code"},
      {"1 keydown 18446744073709551681", "line 1: bad virtual-key code"},
      {"0 close\n\n3 char 0xFFFFFFFFFFFFFFFFF", "line 3: bad character code"},
      {"1 mousemove -9223372036854775809 0", "line 1: bad x position"},
      {"1 mousemove 0 99999999999999999999", "line 1: bad y position"},
      // The largest 64-bit number is read as itself, and is past the tick range.
      {"0x7FFFFFFFFFFFFFFF close", "line 1: bad tick"},
      {"4611686018427387903 close", nullptr, 4611686018427387903u, 0},
      // Leading zeros do not count towards any length.
      {"0000000000000000000000000007 keydown 0x0000000000000000041", nullptr, 7, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ScriptEvent> events;
    std::string error;
    const bool good = ParseInputScript(c.text, &events, &error);
    if (c.message == nullptr) {
      ASSERT_TRUE(good) << error;
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].tick, c.tick);
      if (c.code != 0) {
        EXPECT_EQ(events[0].code, c.code);
      }
    } else {
      EXPECT_FALSE(good);
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << "gave: " << error;
    }
  }
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "_bounds_" + name;
}

TEST(InputScriptFileTest, OnlyRegularFilesAndPipesOfBoundedSizeAreRead) {
  // A sparse file just past the cap: refused by its size, before any read.
  const std::string large = TempPath("large.txt");
  {
    const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kMaxInputScriptBytes + 1), 0);
    close(fd);
  }
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: not a regular file or a pipe"},
      {"/dev/null", "/dev/null: not a regular file or a pipe"},
      {::testing::TempDir(), "it is a directory"},
      {large, "larger than 64 MiB"},
      {TempPath("missing.txt"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EXIT(ScriptedInput::FromFileOrExit(c.path), ::testing::ExitedWithCode(2), c.message);
  }
  std::remove(large.c_str());
}

TEST(InputScriptFileTest, ANamedPipeIsReadToItsEnd) {
  const std::string fifo = TempPath("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer opens after the reader has started waiting for it.
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    if (out == nullptr) return;
    std::fputs("2 keydown 65\n5 close\n", out);
    std::fclose(out);
  });
  ScriptedInput input = ScriptedInput::FromFileOrExit(fifo);
  writer.join();
  std::remove(fifo.c_str());
  EXPECT_FALSE(input.Finished());
  MessageQueue queue;
  input.Deliver(10, queue);
  EXPECT_TRUE(input.Finished());
  EXPECT_EQ(queue.size(), 2u);
}

}  // namespace
}  // namespace kolvo
