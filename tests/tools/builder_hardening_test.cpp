// Inputs that once made kolvo-build overflow its stack, read without end,
// abort or print without bound: each gives a located one-line error or a
// bounded listing now.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/tools/builder_runs.h"
#include "tools/builder/container_dump.h"
#include "tools/builder/container_format.h"
#include "tools/builder/program_compiler.h"

namespace kolvo::builder {
namespace {

namespace fs = std::filesystem;

using test::Errors;

// Joins `times` copies of a piece; zero gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Nesting far past any real program is refused where the limit is reached,
// for expressions, groups and nested functions alike (this also runs in the
// sanitizer build, whose frames are larger).
TEST(BuilderHardeningTest, DeepNestingIsAnErrorWhereTheLimitIsReached) {
  // The positions follow from the text lengths. 14 characters precede the groups and each takes 8,
  // so column 8015 = 14 + 8 * 1000 + 1 starts the 1001st. For functions it is 7 + 13 * 1000 + 1 =
  // 13008. For abs it is 43 + 4 * 998 + 1 = 4036, the 999th abs, because the two calls around them
  // count as levels too.
  struct Case {
    std::string source;
    const char* position;
  } kCases[] = {
      {"main { body { console_write(number_to_text(" + Repeat("abs(", 20000) + "1" + Repeat(")", 20000) + ")) } }",
       "t.kls:1:4036: "},
      {"main { body { " + Repeat("group { ", 5000) + Repeat("} ", 5000) + "} }", "t.kls:1:8015: "},
      {"main { " + Repeat("function f { ", 5000) + Repeat("} ", 5000) + "body { } }", "t.kls:1:13008: "},
  };
  for (const Case& c : kCases) {
    std::string report = Errors(c.source);
    // rfind with position 0 can match at the start alone, so this is a test for a prefix. The
    // output is cut to 200 characters because the sources are huge.
    EXPECT_EQ(report.rfind(c.position, 0), 0u) << report.substr(0, 200);
    EXPECT_NE(report.find("nested more than 1000 levels deep"), std::string::npos) << report.substr(0, 200);
  }
  // Just below the limit still builds.
  EXPECT_EQ(Errors("main { body { " + Repeat("group { ", 900) + Repeat("} ", 900) + "} }"), "");
}

TEST(BuilderHardeningTest, NumbersOutOfRangeAreLocatedErrors) {
  // The first FuncCode does not fit into 32 bits, while the second does but names no element,
  // hence two different messages. The other rows hold numbers too large for a 32-bit integer. A
  // floating-point value such as 1e300 must be checked before it is converted, since an
  // out-of-range conversion is undefined in C++.
  struct Case {
    const char* source;
    const char* error;
  } kCases[] = {
      {"main { body { @12345678901 } }", "t.kls:1:15: FuncCode @12345678901 is out of range"},
      {"main { body { @999999999 } }", "t.kls:1:15: FuncCode 999999999 is not an element"},
      {"map m = map 1e300 1 { }\nmain { body { } }", "t.kls:1:13: a map width must be a whole number"},
      {"map m = map 1 1 { _:99999999999 }\nmain { body { } }", "t.kls:1:21: a cell parameter must be a whole"},
      {"sprite s = sprite { level 1e30 }\nmain { body { } }", "t.kls:1:27: a level must be a whole number"},
      {"sprite s = sprite { phases 1e20 }\nmain { body { } }", "t.kls:1:28: a phase count must be a whole"},
      {"program { language en 9 99999999999 }\nmain { body { } }", "t.kls:1:25: a code page must be a whole"},
  };
  for (const Case& c : kCases) {
    std::string report = Errors(c.source);
    // Compares the beginning alone, which holds the position and the cause; the wording after it
    // may change.
    EXPECT_EQ(report.rfind(c.error, 0), 0u) << c.source << "\n" << report;
  }
}

// Messages that had no place or ran over two lines.
TEST(BuilderHardeningTest, EveryMessageIsOneLocatedLine) {
  // A line can end in LF or CRLF, and the backslash before either must give the same message at
  // column 32, where the backslash stands. The control character in the last row is reported by
  // its number, so the raw byte does not get into the message.
  struct Case {
    const char* source;
    const char* error;
  } kCases[] = {
      {"program {\n  language en 9 1\n}\nmain { body { } }", "t.kls:2:3: unknown code page 1"},
      {"main { body { console_write(\"ab\\\n\") } }", "t.kls:1:32: a backslash at the end of the line"},
      {"main { body { console_write(\"ab\\\r\n\") } }", "t.kls:1:32: a backslash at the end of the line"},
      {"main { body { console_write(\"a\\\x01\") } }", "t.kls:1:31: unknown escape (a backslash before byte 1)"},
  };
  for (const Case& c : kCases) {
    std::string report = Errors(c.source);
    EXPECT_EQ(report.rfind(c.error, 0), 0u) << c.source << "\n" << report;
    // Errors gives the message without a final newline, so a newline found here would mean a
    // second line.
    EXPECT_EQ(report.find('\n'), std::string::npos) << report;
  }
}

using test::Result;

class BuilderInputsTest : public test::BuilderFolderTest {
 protected:
  // The subfolder serves as the directory that is named where a file is expected.
  void SetUp() override {
    MakeFolder("builder_hardening_test.work");
    fs::create_directories(dir_ / "folder");
  }

  // Hides the Run of the base class to put a time limit before the command. If a read never ended,
  // timeout would stop it after 20 seconds with status 124, and the check for status 1 would fail
  // instead of the suite hanging.
  Result Run(const std::string& args) { return BuilderFolderTest::Run(args, "timeout 20 "); }
};

// Only regular files are read, and only up to a cap: a device, a directory or
// a pipe is a clear message and status 1, never a read without end.
TEST_F(BuilderInputsTest, OnlyRegularFilesAreRead) {
  Write("wav.kls", "sound s = wav \"/dev/zero\"\nmain { body { } }\n");
  Write("midi.kls", "music m = midi \"/dev/zero\"\nmain { body { } }\n");
  Write("png.kls", "picture p = png \"/dev/zero\"\nmain { body { } }\n");
  Write("folder_png.kls", "picture p = png \"folder\"\nmain { body { } }\n");
  Write("ok.kls", "main { body { } }\n");
  Write("ok.klv", "");
  // Sparse files just past the caps: refused by their size, before any read.
  Write("big.kls", "");
  // One byte past the limit, the smallest size that must be refused. Growing the file leaves a
  // hole, so it takes hardly any disk space on file systems with sparse files.
  fs::resize_file(dir_ / "big.kls", 64 * 1024 * 1024 + 1);
  Write("big.klv", "");
  fs::resize_file(dir_ / "big.klv", 1024ull * 1024 * 1024 + 1);
  Write("big_wav.kls", "sound s = wav \"big.wav\"\nmain { body { } }\n");
  Write("big.wav", "");
  // Used twice below, as a sound and as a runtime, because both have the 512 MiB limit.
  fs::resize_file(dir_ / "big.wav", 512ull * 1024 * 1024 + 1);
  // Covers the ways a file gets in: as an asset of a program, as the source, as the runtime and as
  // the file to list. Errors in assets carry the position in the source that names them, while the
  // runtime has no source position and is reported under the command's name.
  struct Case {
    const char* args;
    const char* message;
  } kCases[] = {
      {"wav.kls -c x.klv", "wav.kls:1:11: cannot read '/dev/zero': is not a regular file"},
      {"midi.kls -c x.klv", "midi.kls:1:11: cannot read '/dev/zero': is not a regular file"},
      {"png.kls -c x.klv", "png.kls:1:13: cannot read '/dev/zero': is not a regular file"},
      {"folder_png.kls -c x.klv", "folder_png.kls:1:13: cannot read 'folder': is a directory"},
      {"/dev/zero -c x.klv", "/dev/zero:1:1: cannot read the source: is not a regular file"},
      {"folder -c x.klv", "folder:1:1: cannot read the source: is a directory"},
      {"ok.kls -o x --runtime /dev/zero", "kolvo-build: cannot read the runtime '/dev/zero': is not a regular file"},
      {"ok.kls -o x --runtime folder", "kolvo-build: cannot read the runtime 'folder': is a directory"},
      {"--dump /dev/zero", "/dev/zero: cannot read the file: is not a regular file"},
      {"--dump folder", "folder: cannot read the file: is a directory"},
      {"big.kls -c x.klv", "big.kls:1:1: cannot read the source: is larger than the 64 MiB limit for sources"},
      {"--dump big.klv", "big.klv: cannot read the file: is larger than the 1024 MiB limit for files to list"},
      {"big_wav.kls -c x.klv", "big_wav.kls:1:11: cannot read 'big.wav': is larger than the 512 MiB limit for assets"},
      {"ok.kls -o x --runtime big.wav", "kolvo-build: cannot read the runtime 'big.wav': is larger than the 512 MiB"},
  };
  for (const Case& c : kCases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << ": " << r.err;
    // The first newline must also be the last character, which makes the message exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
  }
  // The runs share these two output names, so a file left by one of them would be found here.
  EXPECT_FALSE(fs::exists(dir_ / "x.klv"));
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

// A PNG header of W x H pixels with no image data: enough for the size check,
// which comes before any decoding.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  // Appends a number with its high byte first, as PNG stores integers: 32768 becomes 00 00 80 00.
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  // Appends one chunk: length, type, data, checksum. The length counts the data alone, while the
  // CRC covers type and data, which is why the two are joined before it is computed. The sums have
  // to be right, or a reader could reject the file for them and never get to its size.
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type) + data;
    out += typed;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                          static_cast<uInt>(typed.size()))));
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  // The explicit length keeps the zero bytes; as a plain C string this would end after two of the
  // five.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  chunk(png, "IHDR", ihdr);
  // Four bytes of a zlib stream without any pixels. Here too the length is given because the last
  // byte is zero.
  chunk(png, "IDAT", std::string("\x78\x9c\x03\x00", 4));
  chunk(png, "IEND", "");
  return png;
}

TEST_F(BuilderInputsTest, APngAboveTheDecodableSizeIsALocatedError) {
  // 32768 * 32768 = 1073741824, one pixel more than the limit in the message below. A height of
  // 32767 would be under it.
  Write("huge.png", PngHeaderOnly(32768, 32768));
  Write("huge.kls", "picture p = png \"huge.png\"\nmain { body { } }\n");
  Result r = Run("huge.kls -c x.klv");
  EXPECT_EQ(r.status, 1);
  // The whole output is compared, so the message must be one line with nothing after it.
  EXPECT_EQ(r.err,
            "huge.kls:1:13: 'huge.png' is not a readable PNG file: it is 32768 x 32768 pixels, more than the "
            "1073741823 pixels (32768 x 32767) that the builder reads from one PNG file\n");
}

// A map that claims 0 x 4294967295 cells is one line, not a line per row.
TEST(BuilderDumpTest, AnEmptyMapOfHugeHeightIsOneLine) {
  // Both maps have no cells, since one factor of width x height is zero, so the records agree with
  // their empty cell lists in spite of the huge height.
  ContainerSections c;
  MapRecord map;
  map.width = 0;
  map.height = 0xFFFFFFFFu;
  c.maps.push_back(map);
  MapRecord tall;
  tall.width = 1;
  // The opposite case: a width but no rows.
  tall.height = 0;
  c.maps.push_back(tall);
  std::vector<uint8_t> bytes = WriteContainer(c);
  std::ostringstream out;
  // The container is written and listed in memory, without files or the command.
  DumpContainer(bytes.data(), bytes.size(), out);
  std::string text = out.str();
  EXPECT_NE(text.find("  0: 0 x 4294967295 cells (no cells)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  1: 1 x 0 cells (no cells)\n"), std::string::npos) << text;
  // Bounds the listing as a whole: a line for each of the 4294967295 rows would go far past it,
  // even if the expected line were there too.
  EXPECT_LT(text.size(), 20000u);
}

}  // namespace
}  // namespace kolvo::builder
