/*
 * Runs the file elements end to end: the helpers build code for an element number, execute it, and
 * the tests compare the result with real files in a folder that stands for drive D:. Code 448
 * names the read file and 449 the write file; a typed element such as 469 writes to the one as a
 * command and reads from the other as a value. Descriptors, positions, the read cache and the
 * write buffer live in the global Files. Written bytes may stay in that buffer until a close, a
 * jump in position or a full buffer sends them out, so many tests look at the disk both before and
 * after such an event.
 */
#include "system/file_manager.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/exit_routine.h"
#include "base/language.h"
#include "base/memory_manager.h"
#include "base/run_hooks.h"
#include "host/file_names.h"
#include "host/file_system.h"
#include "host/headless/headless_host.h"
#include "input/message_loop.h"
#include "system/file_error.h"
#include "system/system_bindings.h"
#include "tests/functions/code_builder.h"
#include "tests/support/value_environments.h"
#include "values/sprite_file.h"

namespace kolvo {
namespace {

namespace fs = std::filesystem;
using test::Code;
using test::Element;
using test::Num;
using test::Text;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::PaletteEnvironment);

// A host whose zone is one hour east of universal time.
class ZoneHost : public HeadlessHost {
 public:
  // A fixed offset keeps the expected file times independent of the zone of the machine that runs
  // the tests.
  int64_t LocalTimeOffsetSeconds() override { return 3600; }
};

// Each test has a folder of its own as drive D: and as the current
// directory; the user's folder lies inside it too.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern).string();
    fs::create_directories(root_ + "/d");
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("KOLVO_DRIVES", ("D=" + root_ + "/d").c_str(), 1);
    // Both variables must be set by now, because D: has to lead to the new folder before the first
    // name is resolved.
    ReloadDriveTable();
    fs::current_path(root_ + "/d");
    ResetFileManager();
    ClearFileError();
    SetCurrentHost(&host_);
  }
  void TearDown() override {
    ResetFileManager();
    ClearFileError();
    // The host is a member of the fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    SetCurrentHost(nullptr);
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    unsetenv("KOLVO_DRIVES");
    unsetenv("XDG_DATA_HOME");
    ReloadDriveTable();
  }

  std::string OnDisk(const std::string& relative) {
    std::ifstream in(root_ + "/d/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& relative, const std::string& bytes) {
    // Missing parent folders are made as well, so a test can plant "sub/x.doc" in one call.
    const fs::path path = fs::path(root_) / "d" / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path saved_cwd_;
  std::string root_;
  ZoneHost host_;
};

std::string Bytes(const TextValue& text) { return std::string(text.CStr(), text.Length()); }

// The file elements, as the compiler binds them.
Element F(int code, CodeType context, std::vector<Element> operands = {}) {
  // The context selects the direction: code 469 as a command writes its operand, and as a number
  // it reads a value back.
  return test::CallIn(SystemBindingGroups(), code, context, std::move(operands));
}
void Command(int code, Element operand) { Code(F(code, CodeType::kCommand, {operand})).Command(); }
double Number(int code) { return Code(F(code, CodeType::kNumber)).Number(); }
bool Logic(int code, std::vector<Element> operands = {}) {
  return Code(F(code, CodeType::kLogic, std::move(operands))).Logic() != 0;
}
std::string TextOf(int code, std::vector<Element> operands = {}) {
  Code code_items(F(code, CodeType::kText, std::move(operands)));
  return Bytes(code_items.Run([] {
    // The old content makes a forgotten assignment visible: an element that left the value alone
    // would return "stale" where "" is expected.
    TextValue value = TextValue::FromString("stale");
    EvaluateText(value);
    return value;
  }));
}

std::string Hex(const std::string& bytes) {
  std::string out;
  // Four characters are just enough for a separating blank, two digits and the terminator. The
  // loop variable is unsigned so that byte 80 prints as "80" and is not sign-extended.
  char buffer[4];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ", c);
    out += buffer;
  }
  return out;
}

// ---- typed writes and reads -----------------------------------------------------

TEST_F(FileManagerTest, TypedValuesHaveTheirExactBytesBothWays) {
  struct Case {
    int code;
    double written;
    const char* bytes;
    double read;  // what the same element reads back
  };
  // Values are stored low byte first: 70000.5 rounds to 70000, which is hex 011170, and goes out
  // as 70 11 01. Overflow differs by type: 471 holds 5e9 at its upper limit, while 470 turns 3e9
  // into the lowest signed value. In 472 a value beyond the float range becomes an infinity, and
  // 0.1 reads back as the nearest float and not as the double 0.1.
  const Case cases[] = {
      {514, 9000000, "FF FF 7F", 8388607},  // saturated to the signed 24-bit range
      {514, -9000000, "00 00 80", -8388608},
      {514, -1, "FF FF FF", -1},
      {514, 70000.5, "70 11 01", 70000},  // ties to even
      {515, -5, "00 00 00", 0},
      {515, 16777216, "FF FF FF", 16777215},
      {515, 1e20, "00 00 00", 0},  // NumberToInt's out-of-range value, saturated
      {466, -129, "80", -128},
      {466, 2.5, "02", 2},
      {467, 255.5, "FF", 255},
      {467, -3, "00", 0},
      {468, -2, "FE FF", -2},
      {469, 70000, "FF FF", 65535},
      {470, -2, "FE FF FF FF", -2},
      {470, 3e9, "00 00 00 80", -2147483648.0},
      {471, 4294967295.0, "FF FF FF FF", 4294967295.0},  // the whole unsigned range
      {471, 5e9, "FF FF FF FF", 4294967295.0},
      {471, 2147483648.5, "00 00 00 80", 2147483648.0},
      {471, -1, "00 00 00 00", 0},
      {472, 1.5, "00 00 C0 3F", 1.5},
      {472, 0.1, "CD CC CC 3D", static_cast<double>(0.1f)},
      {472, -1e39, "00 00 80 FF", -INFINITY},
      {472, 3.4028235e38, "FF FF 7F 7F", 3.4028234663852886e38},  // rounds down to the largest
      {472, NAN, "00 00 C0 7F", NAN},
      {473, -0.25, "00 00 00 00 00 00 D0 BF", -0.25},
      {473, 1e300, "9C 75 00 88 3C E4 37 7E", 1e300},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.written));
    // Each case gets a file of its own because naming a write file does not empty it. A one-byte
    // value written over an older eight-byte one would leave seven old bytes behind.
    const std::string name = "case" + std::to_string(k++) + ".bin";
    Command(449, Text(name));
    Command(c.code, Num(c.written));
    // The value is still in the write buffer at this point; closing puts it on disk, where OnDisk
    // can see it.
    CloseFiles();
    EXPECT_EQ(Hex(OnDisk(name)), c.bytes);
    Command(448, Text(name));
    const double read = Number(c.code);
    // NaN is unequal to itself, so this row cannot go through EXPECT_EQ.
    if (std::isnan(c.read)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      EXPECT_EQ(read, c.read);
    }
    // A position equal to the file size shows that the read consumed exactly as many bytes as the
    // write produced.
    EXPECT_EQ(Number(481), static_cast<double>(OnDisk(name).size()));
    EXPECT_FALSE(TestFileError());
  }
  // A logical value is one byte.
  Command(449, Text("bool.bin"));
  Command(890, test::Bool(true));
  Command(890, test::Bool(false));
  CloseFiles();
  EXPECT_EQ(Hex(OnDisk("bool.bin")), "01 00");
  // The explicit length keeps the 0 byte, at which a plain literal would end. The 07 shows that a
  // byte other than 1 also reads as true.
  Put("bytes.bin", std::string("\x07\x00", 2));
  Command(448, Text("bytes.bin"));
  EXPECT_TRUE(Logic(890));
  EXPECT_FALSE(Logic(890));
  EXPECT_FALSE(Logic(729));  // texts are 8-bit
}

TEST_F(FileManagerTest, TextsAreWrittenAndReadInTheirForms) {
  Command(449, Text("texts.bin"));
  Command(474, Text("Hi"));
  Command(475, Text("Line"));
  // Code 510 sets the field length that 476 uses. With 4, "ab" is padded to "ab  " and "abcdef" is
  // cut to "abcd".
  Command(510, Num(4));
  Command(476, Text("ab"));
  Command(476, Text("abcdef"));
  // A length below 1 is raised to 1.
  Command(510, Num(-7));
  EXPECT_EQ(Number(510), 1);
  CloseFiles();
  // The 17 bytes are "Hi" with its 0 byte (3), "Line" with CR LF (6) and two fields of 4.
  EXPECT_EQ(OnDisk("texts.bin"), std::string("Hi\0Line\r\nab  abcd", 17));

  Put("read.bin", std::string("ab\0cd\0 x\0y   ", 13));
  Command(448, Text("read.bin"));
  EXPECT_EQ(TextOf(474), "ab");
  EXPECT_EQ(Number(481), 3);
  // From position 3 the first field takes c, d, 0, blank, x, and the second takes 0, y and three
  // blanks. That uses up all 13 bytes, so the long read below starts exactly at the end.
  Command(510, Num(5));
  EXPECT_EQ(TextOf(476), "cd  x");  // 0 bytes become spaces
  EXPECT_EQ(TextOf(476), " y");  // trailing spaces go
  EXPECT_FALSE(TestFileError());
  // Past the end: what exists is read, the position moves on by the whole length.
  Command(510, Num(1000000000));
  EXPECT_EQ(TextOf(476), "");
  EXPECT_TRUE(TestFileError());
  EXPECT_EQ(Number(481), 13 + 1000000000.0);
}

TEST_F(FileManagerTest, LinesEndInEveryForm) {
  Put("lines.txt", "crlf\r\nlfcr\n\rcr\rlf\nlast");
  Command(448, Text("lines.txt"));
  struct Step {
    const char* line;
    double position;
    bool error;
  };
  // The file has 22 bytes. Looking for the line end after "last" tries one byte more, which moves
  // the position to 23 and sets the flag; the next call tries again and moves it to 24.
  const Step steps[] = {
      {"crlf", 6, false}, {"lfcr", 12, false}, {"cr", 15, false},
      {"lf", 18, false},  {"last", 23, true},  // ended by the end of the file
      {"", 24, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(TextOf(475), step.line);
    EXPECT_EQ(Number(481), step.position);
    EXPECT_EQ(TestFileError(), step.error);
  }
  // A line end of one character is given back when the next byte is no partner.
  Put("two.txt", "a\rb\n\nc");
  Command(448, Text("two.txt"));
  ClearFileError();
  EXPECT_EQ(TextOf(475), "a");
  EXPECT_EQ(TextOf(475), "b");
  // Only two different characters form a pair. The second \n of "\n\n" is therefore a line end of
  // its own and yields an empty line.
  EXPECT_EQ(TextOf(475), "");
  EXPECT_EQ(TextOf(475), "c");
}

TEST_F(FileManagerTest, ReadingPastTheEndGivesZeroAndMovesOn) {
  Put("short.bin", "\x01\x02\x03");
  Command(448, Text("short.bin"));
  Command(481, Num(2));
  EXPECT_EQ(Number(469), 3);  // the missing high byte counts as 0
  EXPECT_TRUE(TestFileError());
  EXPECT_EQ(Number(481), 4);
  EXPECT_EQ(Number(467), 0);
  EXPECT_EQ(Number(481), 5);
  ClearFileError();
  // A negative position is held at 0, so the next read returns the first byte.
  Command(481, Num(-4));
  EXPECT_EQ(Number(481), 0);
  EXPECT_EQ(Number(467), 1);
  EXPECT_FALSE(TestFileError());
  // No name, or a file that is not there: 0, the flag, and no move.
  Command(448, Text("missing.bin"));
  EXPECT_EQ(Number(467), 0);
  EXPECT_TRUE(TestFileError());
  EXPECT_EQ(Number(481), 0);
}

// ---- the cache and the buffer ---------------------------------------------------

uint8_t PatternByte(int64_t i) { return static_cast<uint8_t>((i * 7 + i / 256) & 0xFF); }

TEST_F(FileManagerTest, TheReadCacheStartsBeforeThePositionThatMissed) {
  std::string bytes(200000, '\0');
  // Bytes that lie 256 apart differ by one in this pattern, so a read from a neighbouring block of
  // the cache does not pass unnoticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(PatternByte(i));
  Put("big.bin", bytes);
  Command(448, Text("big.bin"));
  struct Step {
    int64_t position;
    int64_t cache_start;  // after the read
    int64_t cache_length;
  };
  // A miss at position p loads the cache from p - kFileCacheLead. The literal 84640 is 100000
  // minus that lead, which makes the lead 15360. The second and third rows are hits and must leave
  // the start alone; the fourth misses by one byte and moves it to 84639 - 15360 = 69279. In the
  // last row only the lead and one more byte remain before the end of the file.
  const Step steps[] = {
      {100000, 100000 - kFileCacheLead, kFileCacheSize},
      {100000 - kFileCacheLead + kFileCacheSize - 1, 84640, kFileCacheSize},  // last cached byte
      {100000 - kFileCacheLead, 84640, kFileCacheSize},  // first cached byte
      {100000 - kFileCacheLead - 1, 100000 - 2 * kFileCacheLead - 1, kFileCacheSize},  // just before
      {5000, 0, kFileCacheSize},  // never before the file's start
      {kFileCacheSize, kFileCacheSize - kFileCacheLead, kFileCacheSize},  // just after
      {199999, 199999 - kFileCacheLead, kFileCacheLead + 1},  // the end of the file
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    SetReadPosition(step.position);
    EXPECT_EQ(ReadFileByte(), PatternByte(step.position));
    // The returned byte is right for a hit and for a miss alike; only the cache bounds tell
    // whether a refill took place.
    EXPECT_EQ(Files.cache_start, step.cache_start);
    EXPECT_EQ(Files.cache_length, step.cache_length);
  }
  // A block read crosses cache refills and stops at the end.
  SetReadPosition(1000);
  std::vector<uint8_t> block(199500);
  // The block asks for 199500 bytes from position 1000, but only 199000 are left before the end at
  // 200000.
  EXPECT_EQ(ReadFileBlock(block.data(), static_cast<int64_t>(block.size())), 199000);
  EXPECT_TRUE(TestFileError());
  for (size_t i = 0; i < 199000; i += 997) ASSERT_EQ(block[i], PatternByte(1000 + i)) << i;
  // A block read stops at the end of the file, unlike the typed reads, which move the position on
  // by their whole length.
  EXPECT_EQ(Files.read_position, 200000);
}

TEST_F(FileManagerTest, WritesCollectInTheBufferUntilTheyLeaveIt) {
  Command(449, Text("buffer.bin"));
  for (char c : std::string("abc")) WriteFileByte(static_cast<uint8_t>(c));
  EXPECT_EQ(OnDisk("buffer.bin"), "");  // still pending
  // The buffer holds one unbroken run of bytes. A write inside the run or directly behind it keeps
  // it unbroken, so four bytes are pending and nothing goes to disk.
  SetWritePosition(1);
  WriteFileByte('X');  // inside the pending bytes
  SetWritePosition(3);
  WriteFileByte('d');  // right after them
  EXPECT_EQ(Files.pending, 4);
  EXPECT_EQ(OnDisk("buffer.bin"), "");
  SetWritePosition(10);
  WriteFileByte('Y');  // past them: the buffer goes out first
  EXPECT_EQ(OnDisk("buffer.bin"), "aXcd");
  // The run starts afresh at the position of the byte that caused the flush.
  EXPECT_EQ(Files.buffer_start, 10);
  SetWritePosition(5);
  WriteFileByte('Z');  // before the buffered region: flushed first, too
  // Y went to offset 10 of a file that ended at 4, so the six bytes from 4 to 9 were never written
  // and read as 0.
  EXPECT_EQ(OnDisk("buffer.bin"), std::string("aXcd\0\0\0\0\0\0Y", 11));
  EXPECT_EQ(Files.buffer_start, 5);
  CloseFiles();
  EXPECT_EQ(OnDisk("buffer.bin"), std::string("aXcd\0Z\0\0\0\0Y", 11));

  // A full buffer goes out when the next byte would not fit.
  Command(449, Text("full.bin"));
  std::string full(kFileBufferSize, 'q');
  WriteFileBlock(full.data(), kFileBufferSize);
  // Filling the buffer to the last byte does not flush it; that waits for the byte that finds no
  // room.
  EXPECT_EQ(Files.pending, kFileBufferSize);
  EXPECT_EQ(OnDisk("full.bin").size(), 0u);
  WriteFileByte('!');
  EXPECT_EQ(OnDisk("full.bin").size(), static_cast<size_t>(kFileBufferSize));
  EXPECT_EQ(Files.pending, 1);
  // The size of the read file writes the pending bytes first.
  Command(448, Text("full.bin"));
  EXPECT_EQ(Number(508), kFileBufferSize + 1.0);  // naming it closed the write file
  Command(449, Text("full.bin"));
  // This byte goes directly behind the existing contents and lengthens the file in the buffer
  // alone. The size can only be kFileBufferSize + 2 if the query sends it out first.
  SetWritePosition(kFileBufferSize + 1);
  WriteFileByte('?');
  EXPECT_EQ(Number(508), kFileBufferSize + 2.0);
  EXPECT_FALSE(TestFileError());
}

// ---- the idle time and the ends of the run ------------------------------------

TEST_F(FileManagerTest, TenTicksWithoutAccessCloseBothFilesAndPositionsSurvive) {
  Put("in.bin", "0123456789");
  Command(448, Text("in.bin"));
  Command(449, Text("out.bin"));
  EXPECT_EQ(Number(467), '0');
  Command(467, Num('A'));
  // The loop starts at 1 and so runs one tick fewer than the limit, which must leave both files
  // open and the byte unwritten.
  for (int tick = 1; tick < kFileIdleTicks; ++tick) Tick();
  EXPECT_GE(Files.read_fd, 0);
  EXPECT_GE(Files.write_fd, 0);
  EXPECT_EQ(OnDisk("out.bin"), "");
  Tick();  // the tenth
  EXPECT_EQ(Files.read_fd, -1);
  EXPECT_EQ(Files.write_fd, -1);
  EXPECT_EQ(OnDisk("out.bin"), "A");
  // The next access reopens each file where it stood.
  EXPECT_EQ(Number(467), '1');
  Command(467, Num('B'));
  // An access sets the counter back to the full number of ticks, so the loop below has to run
  // through all of them.
  EXPECT_EQ(Files.idle, kFileIdleTicks);
  for (int tick = 0; tick < kFileIdleTicks; ++tick) Tick();
  EXPECT_EQ(OnDisk("out.bin"), "AB");
  // An access in between starts the count again.
  Command(467, Num('C'));
  // Fourteen ticks pass after C but only nine after D, so nothing may reach the disk before the
  // next tick. Without the restart, C would already be there.
  for (int tick = 0; tick < 5; ++tick) Tick();
  Command(467, Num('D'));
  for (int tick = 0; tick < 9; ++tick) Tick();
  EXPECT_EQ(OnDisk("out.bin"), "AB");
  Tick();
  EXPECT_EQ(OnDisk("out.bin"), "ABCD");
}

TEST_F(FileManagerTest, EveryWayOutWritesThePendingBytes) {
  Command(449, Text("end.bin"));
  Command(467, Num(1));
  // The run step's end and the exit routine both close the files.
  ASSERT_NE(RunHooks.close_files, nullptr);
  ASSERT_NE(ExitFlushHook, nullptr);
  RunHooks.close_files();
  EXPECT_EQ(Hex(OnDisk("end.bin")), "01");
  // The file was closed by the first hook; this write reopens it and goes on at position 1, behind
  // the 01.
  Command(467, Num(2));
  ExitFlushHook();
  EXPECT_EQ(Hex(OnDisk("end.bin")), "01 02");
}

TEST_F(FileManagerTest, RunningOutOfMemoryStillWritesThePendingBytes) {
  // The statement runs in a child process that ends there, so the buffer itself cannot be examined
  // afterwards. The folder is shared with the child, and the four bytes in oom.bin are the
  // evidence that they were flushed on the way out.
  EXPECT_EXIT(
      {
        Command(449, Text("oom.bin"));
        Command(470, Num(-2));
        memory::Allocate(INT64_MAX / 2);  // far more than there is
      },
      ::testing::ExitedWithCode(kExitNoMemory), "");
  EXPECT_EQ(Hex(OnDisk("oom.bin")), "FE FF FF FF");
}

TEST_F(FileManagerTest, AFailingWriteSetsTheFlag) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Setting the variable replaces the whole list, so D: has to be named again beside F:.
  setenv("KOLVO_DRIVES", ("D=" + root_ + "/d;F=/dev").c_str(), 1);
  ReloadDriveTable();
  // The device /dev/full can be opened but refuses writes for lack of space. The error therefore
  // cannot show before the buffered bytes are really sent out, here by CloseFiles.
  Command(449, Text("F:\\full"));
  Command(470, Num(5));
  EXPECT_FALSE(TestFileError());  // still in the buffer
  CloseFiles();
  EXPECT_TRUE(TestFileError());
}

// ---- names --------------------------------------------------------------------

TEST_F(FileManagerTest, NamingAFileClosesBothAndStartsItAtZero) {
  Put("a.bin", "abcdef");
  Command(448, Text("  a.bin \t"));
  EXPECT_EQ(TextOf(448), "a.bin");
  Command(481, Num(3));
  Command(449, Text(" b.bin "));
  EXPECT_EQ(TextOf(449), "b.bin");
  Command(467, Num('x'));
  // Naming b.bin closed the read file too, yet its position 3 survived, so the file is reopened
  // and gives its fourth byte.
  EXPECT_EQ(Number(467), 'd');  // the read position is kept
  Command(449, Text("c.bin"));  // b.bin's byte goes out, c.bin starts at 0
  EXPECT_EQ(OnDisk("b.bin"), "x");
  EXPECT_EQ(Number(482), 0);
  // Naming the read file sets its position to 0 even though it is the same file as before.
  Command(448, Text("A.BIN"));  // found without regard to case
  EXPECT_EQ(Number(481), 0);
  EXPECT_EQ(Number(467), 'a');
  // No name: every access fails.
  Command(448, Text(""));
  EXPECT_EQ(Number(467), 0);
  EXPECT_TRUE(TestFileError());
  Command(509, test::Bool(false));
  EXPECT_FALSE(Logic(509));
  Command(509, test::Bool(true));
  EXPECT_TRUE(Logic(509));
}

// ---- whole files --------------------------------------------------------------

TEST_F(FileManagerTest, CreatingFilesMakesTheMissingDirectories) {
  Put("old.txt", "contents");
  struct Case {
    const char* name;
    bool result;
    const char* file;  // what must exist afterwards, relative to D:
  };
  // The rows depend on their order: the first one creates the folder "a" that a later one must
  // refuse as a file name. A name that ends in a separator has no file part and fails.
  const Case cases[] = {
      {"a\\b\\c.txt", true, "a/b/c.txt"},
      {" D:\\x\\y\\z.txt ", true, "x/y/z.txt"},
      {"old.txt", true, "old.txt"},  // emptied
      {"a\\b\\", false, nullptr},
      {"a", false, nullptr},  // a directory
      {"", false, nullptr},
      {"Q:\\x.txt", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFileError();
    EXPECT_EQ(Logic(439, {Text(c.name)}), c.result);
    // The flag must agree with the result in each row, so it is cleared before the call.
    EXPECT_EQ(TestFileError(), !c.result);
    if (c.file != nullptr) {
      EXPECT_TRUE(fs::is_regular_file(root_ + "/d/" + c.file));
    }
  }
  EXPECT_EQ(OnDisk("old.txt"), "");

  ClearFileError();
  EXPECT_TRUE(Logic(440, {Text("D:\\p\\q\\r")}));
  EXPECT_TRUE(fs::is_directory(root_ + "/d/p/q/r"));
  EXPECT_TRUE(Logic(440, {Text("p\\Q")}));  // exists already
  // The parent here is a regular file, so no folder can be made under it.
  EXPECT_FALSE(Logic(440, {Text("old.txt\\sub")}));
  EXPECT_TRUE(TestFileError());

  ClearFileError();
  // Code 441 removes files and folders. The folder p\q is refused as long as r is inside it, so r
  // has to go in a separate call.
  EXPECT_FALSE(Logic(441, {Text("p\\q")}));  // not empty
  EXPECT_TRUE(Logic(441, {Text("p\\q\\R")}));
  EXPECT_TRUE(Logic(441, {Text("a\\b\\C.TXT")}));
  EXPECT_FALSE(fs::exists(root_ + "/d/a/b/c.txt"));
  EXPECT_FALSE(Logic(441, {Text("a\\b\\c.txt")}));
}

TEST_F(FileManagerTest, CreatingAFileClosesTheWriteFileFirst) {
  Command(449, Text("w.bin"));
  // The byte is only in the buffer here, and no later step in the test closes the file except the
  // creation of other.bin.
  Command(467, Num(9));
  EXPECT_TRUE(Logic(439, {Text("other.bin")}));
  EXPECT_EQ(Hex(OnDisk("w.bin")), "09");
}

TEST_F(FileManagerTest, ExistsKnowsDrivesNamesAndPatterns) {
  Put("Notes.TXT", "n");
  Put("sub/x.doc", "x");
  struct Case {
    const char* name;
    bool exists;
  };
  // A bare drive counts as existing even when KOLVO_DRIVES does not list it, as c: and Z: show,
  // but Q: does not. "sub" exists while "sub\" does not, because the separator leaves no name to
  // find.
  const Case cases[] = {
      {"D:", true},          {"d:\\", true},         {"c:", true},  {"Z:/", true},
      {"Q:", false},         {"Q:\\", false},        {"notes.txt", true},
      {" D:\\NOTES.txt ", true}, {"D:\\*.txt", true},  {"D:\\*.doc", false},
      {"sub\\*.doc", true},  {"sub", true},          {"sub\\", false}, {"none", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Logic(442, {Text(c.name)}), c.exists) << c.name;
  }
}

TEST_F(FileManagerTest, TheFileListFollowsThePatternsInTurn) {
  for (const char* name : {"b.txt", "A.txt", "c.doc", "a.doc", "readme"}) Put(name, "x");
  fs::create_directories(root_ + "/d/dir");
  // Each pattern gives its own sorted group, so the .txt names come before a.doc. Sorting ignores
  // case, which puts A.txt ahead of b.txt, and the blank pattern between the semicolons is
  // skipped.
  EXPECT_EQ(TextOf(642, {Text(" *.txt; ;*.doc ")}), "A.txt\r\nb.txt\r\na.doc\r\nc.doc\r\n");
  EXPECT_EQ(TextOf(642, {Text("*.none")}), "");
  // Without an operand, and with an empty one: everything, directories too.
  const std::string all = "a.doc\r\nA.txt\r\nb.txt\r\nc.doc\r\ndir\r\nreadme\r\n";
  EXPECT_EQ(TextOf(642), all);
  EXPECT_EQ(TextOf(642, {Text("  ")}), all);
  // Inside a subfolder the list also has the entries "." and "..", which the list of the drive's
  // root above does not contain.
  EXPECT_EQ(TextOf(642, {Text("dir\\*.*")}), ".\r\n..\r\n");
}

TEST_F(FileManagerTest, CopyAndMoveNeverOverwrite) {
  Put("src.bin", "source");
  Put("taken.bin", "taken");
  Command(448, Text("src.bin"));
  Command(449, Text("taken.bin"));
  // The position is moved off 0 so that the check after the refused copy can see it being reset.
  Command(481, Num(2));
  EXPECT_FALSE(Logic(450));
  EXPECT_TRUE(TestFileError());
  EXPECT_EQ(OnDisk("taken.bin"), "taken");
  EXPECT_EQ(Number(481), 0);  // both positions start again

  ClearFileError();
  Command(449, Text("copy.bin"));
  EXPECT_TRUE(Logic(450));
  EXPECT_EQ(OnDisk("copy.bin"), "source");
  EXPECT_FALSE(Logic(451));  // copy.bin is there now
  Command(449, Text("sub\\moved.bin"));
  // A move does not make missing folders, unlike the creation of a file with code 439. Once the
  // folder has been made by hand, the same move succeeds.
  EXPECT_FALSE(Logic(451));  // no such directory
  fs::create_directories(root_ + "/d/sub");
  ClearFileError();
  EXPECT_TRUE(Logic(451));
  EXPECT_FALSE(fs::exists(root_ + "/d/src.bin"));
  EXPECT_EQ(OnDisk("sub/moved.bin"), "source");
  Command(448, Text(""));
  EXPECT_FALSE(Logic(450));
}

TEST_F(FileManagerTest, AttributesAndTimesOfTheReadFile) {
  Put("plain.txt", "p");
  Put(".hidden", "h");
  fs::create_directories(root_ + "/d/folder");
  // 2020-01-02 03:04:05 universal time; the zone adds one hour.
  const int64_t unix_seconds = 1577934245;
  // The system call takes the access time first and the modification time second. They differ by a
  // minute and a half-second part, so code 463 cannot be mistaken for 464.
  const timespec times[2] = {{unix_seconds - 60, 0}, {unix_seconds, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/d/plain.txt").c_str(), times, 0), 0);

  struct Case {
    const char* name;
    bool hidden;
    bool directory;
  };
  for (const Case& c : {Case{"plain.txt", false, false}, Case{".hidden", true, false},
                        Case{"FOLDER", false, true}}) {
    SCOPED_TRACE(c.name);
    Command(448, Text(c.name));
    EXPECT_EQ(Logic(455), c.hidden);
    EXPECT_EQ(Logic(457), c.directory);
    for (int code : {454, 456, 458, 459, 460, 461}) {
      // Read-only would need a user other than the owner (root writes everything).
      if (code == 454 && geteuid() == 0) continue;
      EXPECT_FALSE(Logic(code)) << code;
    }
    EXPECT_FALSE(TestFileError());
  }
  Command(448, Text("plain.txt"));
  // The elements count seconds from the start of 1601; this is the distance from there to the Unix
  // epoch of 1970.
  const double epoch_1970 = 11644473600.0;
  EXPECT_DOUBLE_EQ(Number(464), epoch_1970 + unix_seconds + 3600 + 0.5);
  EXPECT_DOUBLE_EQ(Number(463), epoch_1970 + unix_seconds - 60 + 3600);
  // The time set above lies in 2020, so a result near the current time shows that 462 does not
  // return the modification time.
  const double now = epoch_1970 + static_cast<double>(time(nullptr)) + 3600;
  EXPECT_NEAR(Number(462), now, 60.0);  // created (or changed) just now

  Command(448, Text("gone.txt"));
  EXPECT_FALSE(Logic(457));
  EXPECT_TRUE(TestFileError());
  // The flag is cleared between the two queries so that the second has to set it itself.
  ClearFileError();
  EXPECT_EQ(Number(464), 0);
  EXPECT_TRUE(TestFileError());
}

TEST_F(FileManagerTest, SettingTheSizeEndsTheWriteFileThere) {
  Put("sized.bin", "0123456789");
  Command(449, Text("sized.bin"));
  // The new size is on disk at once, without CloseFiles. Shrinking cuts the tail, growing to 6
  // adds two 0 bytes, and a negative size counts as 0.
  Command(508, Num(4));
  EXPECT_EQ(OnDisk("sized.bin"), "0123");
  Command(508, Num(6));
  EXPECT_EQ(OnDisk("sized.bin"), std::string("0123\0\0", 6));
  Command(508, Num(-3));
  EXPECT_EQ(OnDisk("sized.bin"), "");
  Command(449, Text(""));
  Command(508, Num(1));
  EXPECT_TRUE(TestFileError());
}

TEST_F(FileManagerTest, TheCurrentVolumeIsDescribed) {
  const double total = Number(444);
  const double free = Number(445);
  // Only ranges are checked, because the volume that holds the temporary folder differs from
  // machine to machine.
  EXPECT_GT(total, 0);
  EXPECT_LE(free, total);
  const double serial = Number(447);
  EXPECT_GE(serial, 0);
  EXPECT_EQ(serial, std::floor(serial));
  EXPECT_GE(Number(511), 2);
  EXPECT_LE(Number(511), 6);
  EXPECT_FALSE(TestFileError());
}

TEST(DriveTypes, FollowTheMountsFileSystem) {
  struct Case {
    const char* type;
    bool removable;
    int drive_type;
  };
  // The type name decides first; the removable flag only matters for ordinary disk file systems.
  // So ext4 changes from fixed to removable with it, while iso9660 stays a CD-ROM although the
  // flag is set.
  const Case cases[] = {
      {"ext4", false, kDriveFixed},      {"ext4", true, kDriveRemovable},
      {"vfat", true, kDriveRemovable},   {"nfs4", false, kDriveRemote},
      {"cifs", false, kDriveRemote},     {"fuse.sshfs", false, kDriveRemote},
      {"iso9660", true, kDriveCdRom},    {"udf", false, kDriveCdRom},
      {"tmpfs", false, kDriveRamDisk},   {"ramfs", false, kDriveRamDisk},
      {"", false, kDriveUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveTypeOfMount(c.type, c.removable), c.drive_type) << c.type;
  }
  EXPECT_EQ(DriveTypeOf("/no/such/root/here"), kDriveNoRoot);
}

// ---- sprites through the file manager -------------------------------------------

TEST_F(FileManagerTest, SpritesAreSavedAndLoadedAtThePositions) {
  SpriteValue sprite(2, 1);
  sprite.MutableBody().delay = 120;
  sprite.MutableBody().level = 7;
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    PictureValue& picture = sprite.MutablePictureAt(i);
    picture = PictureValue(PictureValue::NewBody(3, 2));
    uint8_t* pixels = picture.MutablePixels();
    // The first picture holds 40 to 45 and the second 50 to 55, so swapped pictures or shifted
    // pixels would be noticed after loading.
    for (int p = 0; p < 6; ++p) pixels[p] = static_cast<uint8_t>(40 + 10 * i + p);
  }
  Command(449, Text("sprite.bin"));
  Command(467, Num(0xAA));  // the sprite follows a byte of its own
  Command(632, test::Sprite(sprite));
  EXPECT_FALSE(TestFileError());
  CloseFiles();
  const std::string stored = OnDisk("sprite.bin");
  ASSERT_GT(stored.size(), 41u);
  EXPECT_EQ(stored.substr(1, 4), "KSPR");

  Command(448, Text("sprite.bin"));
  // The byte AA lies at offset 0, so loading must start at 1, where the marker KSPR was found.
  Command(481, Num(1));
  SpriteValue loaded;
  Code load(F(632, CodeType::kSprite));
  loaded = load.Run([] {
    SpriteValue value;
    EvaluateSprite(value);
    return value;
  });
  EXPECT_FALSE(TestFileError());
  // Ending exactly at the file's end shows that the loader reads back all that was saved.
  EXPECT_EQ(Number(481), static_cast<double>(stored.size()));
  // This stops the test before the loop below could ask for a picture that was not loaded.
  ASSERT_EQ(loaded.phases(), 2);
  EXPECT_EQ(loaded.delay(), 120);
  EXPECT_EQ(loaded.level(), 7);
  for (int64_t i = 0; i < 2; ++i) {
    const PictureValue& picture = loaded.PictureAt(i);
    ASSERT_EQ(picture.width(), 3);
    const uint8_t* pixels = picture.Pixels();
    for (int p = 0; p < 6; ++p) EXPECT_EQ(pixels[p], 40 + 10 * i + p) << i << " " << p;
  }

  // Not a sprite there: refused, the position restored, the flag set.
  Command(481, Num(0));
  Code refused(F(632, CodeType::kSprite));
  refused.Run([] {
    SpriteValue value;
    EvaluateSprite(value);
    return value.phases();
  });
  EXPECT_TRUE(TestFileError());
  EXPECT_EQ(Number(481), 0);
}

}  // namespace
}  // namespace kolvo
