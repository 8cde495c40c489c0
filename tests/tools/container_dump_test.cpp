// The dump: source -> container -> listing round trips, and damaged
// containers reported without reading outside their bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/builder/container_dump.h"
#include "tools/builder/program_compiler.h"

namespace kolvo::builder {
namespace {

const char* kProgram = R"(
program {
  caption "Dumped" cs:"Vypsaný"
  language en 9 1252
  language cs 5 1250
  texts scrambled
}
number score = 2.5
logical flag = true
list marks size 3 { number mark = 1 }
map scene = map 2 1 { _ _:9 }
sprite hero = sprite { phases 2 directions 1 size 4 4 }
function half(number x) -> number y { body { y(/(x, 2)) } }
main {
  body {
    score(half(x(score)))
    ~console_write("off")
    point { graph_color(#FF0000) }
  }
}
)";

std::string Dump(const std::vector<uint8_t>& bytes, bool* complete) {
  std::ostringstream out;
  *complete = DumpContainer(bytes.data(), bytes.size(), out);
  return out.str();
}

TEST(ContainerDumpTest, ListsEverySectionOfABuiltProgram) {
  std::vector<uint8_t> container = CompileSource(kProgram, "dumped.kls", ".");
  bool complete = false;
  std::string text = Dump(container, &complete);
  EXPECT_TRUE(complete) << text;
  const char* expected[] = {
      "header: magic REL\\x01 (texts scrambled), editor value 2230, first section at 528, 16 directory entries",
      "   7 TEXT     offset ",
      "parameters 1 2 0 0",
      "TEXT: 2 language blocks of ",
      "  block 1: language 5, code page 1250",
      ": \"Vypsaný\"",  // descrambled and converted back from 1250
      "GLOBAL: ",
      "  0 function flags 0x00 import 0 data 3,0 name 3 \"Dumped\"",
      "  4   list_size flags 0x03",
      "  5     digit_3 flags 0x00",
      "    real flags 0x00 import ",
      "    function flags 0x01 ref 2,",
      " (half)",
      "      real flags 0x01 ref 3,",
      " (x)",
      "  5   console_write flags 0x13 off import ",
      "color flags 0x00 import ",
      "REAL: ",
      ": 2.5",
      "BOOL: 1 logical values",
      "  0: true",
      "PICTURE: 2 icons",  // a transparent entry 0 before the colour's icon
      "pixel (16,16) = 2",
      "MAP: 1 maps",
      "  0: 2 x 1 cells",
      "    row 0: -1 -1:9",
      "SPRITE: 1 sprites",
      "  0: 2 phases, 1 directions, 1 resting, 4 x 4, delay 55, level 1000, steps 8",
      "    picture 1 (phase 1, direction 0): ",
      "SOUND: 0 sounds",
      "MUSIC: 0 pieces",
      "PALETTE: 224 colours, the standard palette",
  };
  for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Each sound with its format, layout and duration; coded sounds with what
// they decode to.
TEST(ContainerDumpTest, SoundsShowTheirFormatAndDuration) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kolvo_dump_sounds_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string fixtures = std::string(KOLVO_SOURCE_DIR) + "/tests/sound/fixtures/";
  for (const char* name : {"ima2.wav", "a-law.wav", "p24.wav", "ima-adpcm.wav"}) {
    std::filesystem::copy_file(fixtures + name, dir / name, std::filesystem::copy_options::overwrite_existing);
  }
  {
    // A format tag nothing here decodes.
    std::fstream unknown(dir / "ima-adpcm.wav", std::ios::in | std::ios::out | std::ios::binary);
    unknown.seekp(20);
    unknown.put(0x34).put(0x12);
  }
  std::vector<uint8_t> container = CompileSource(
      "sound a = wav \"ima2.wav\"\nsound b = wav \"a-law.wav\"\nsound c = wav \"p24.wav\"\n"
      "sound d = wav \"ima-adpcm.wav\"\nsound e\nmain { body { } }",
      "sounds.kls", dir.string());
  std::filesystem::remove_all(dir);
  bool complete = false;
  std::string text = Dump(container, &complete);
  EXPECT_TRUE(complete) << text;
  const char* expected[] = {
      "SOUND: 5 sounds\n",
      "  0: 1044 bytes, 11025 samples per second, format 17 (IMA ADPCM), 2 channels, 4 bits, format header 20 "
      "bytes, 0.093 seconds, decodes to 1010 frames of 2 channels at 11025\n",
      "  1: 418 bytes, 8000 samples per second, format 6 (A-law), 1 channels, 8 bits, format header 18 bytes, "
      "0.050 seconds, decodes to 400 frames of 1 channels at 8000\n",
      "  2: 160 bytes, 8000 samples per second, format 1 (PCM), 1 channels, 16 bits, 0.010 seconds\n",
      "  3: 276 bytes, 8000 samples per second, format 4660, 1 channels, 4 bits, format header 20 bytes, 0.064 "
      "seconds, cannot be decoded here\n",
      "  4: 0 bytes, 22050 samples per second, format 1 (PCM), 1 channels, 16 bits, 0.000 seconds\n",
  };
  for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(ContainerDumpTest, DamagedHeadersAreReported) {
  std::vector<uint8_t> container = CompileSource(kProgram, "dumped.kls", ".");
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> wrong_magic = container;
  wrong_magic[3] = 2;
  std::vector<uint8_t> long_section = container;
  long_section[16 + 32 * 4] = 0xFF;  // PROGRAM's size
  long_section[16 + 32 * 4 + 3] = 0x7F;
  std::vector<uint8_t> many_blocks = container;
  many_blocks[16 + 32 * 7 + 20] = 200;  // TEXT's language block count
  std::vector<uint8_t> many_items = container;
  many_items[16 + 32 * 2 + 4] = 200;  // GLOBAL's record count
  Case cases[] = {
      {std::vector<uint8_t>(container.begin(), container.begin() + 100), "fewer than its header and directory need"},
      {wrong_magic, "damaged: wrong magic 52 45 4C 02"},
      {long_section, "damaged: section 4 (PROGRAM ) ends at"},
      {many_blocks, "damaged: TEXT: the language of block 2 runs past the end of the section"},
      {many_items, "damaged: GLOBAL: item "},
  };
  for (const Case& c : cases) {
    bool complete = true;
    std::string text = Dump(c.bytes, &complete);
    EXPECT_FALSE(complete) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.message << "\n" << text;
  }
}

// Every cut of a container and many random byte changes are listed as far as
// they are sound, never beyond the bytes given (the sanitizer build checks).
TEST(ContainerDumpTest, TruncatedAndMutatedContainersNeverReadOutside) {
  std::vector<uint8_t> container = CompileSource(kProgram, "dumped.kls", ".");
  for (size_t size = 0; size < container.size(); ++size) {
    std::vector<uint8_t> cut(container.begin(), container.begin() + static_cast<long>(size));
    bool complete = true;
    std::string text = Dump(cut, &complete);
    EXPECT_FALSE(complete) << size;
    EXPECT_NE(text.find("damaged: "), std::string::npos) << size;
  }
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> mutated = container;
    int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
    }
    bool complete = false;
    std::string text = Dump(mutated, &complete);
    EXPECT_EQ(complete, text.find("damaged: ") == std::string::npos) << round;
  }
}

}  // namespace
}  // namespace kolvo::builder
