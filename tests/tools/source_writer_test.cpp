// Containers back to sources: every container the project makes, and made-up
// ones with every section kind, odd records and every FuncCode, go through
// --source and back to the same bytes, section by section; damaged ones are
// refused with a message and leave no files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/func_codes.h"
#include "base/text_scrambling.h"
#include "tests/launcher/fixture_bytes.h"
#include "tools/builder/build_error.h"
#include "tools/builder/png_import.h"
#include "tools/builder/program_compiler.h"
#include "tools/builder/record_source.h"
#include "tools/builder/source_writer.h"
#include "values/image_codec.h"
#include "values/palette.h"

namespace kolvo::builder {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// ---- building made-up containers ---------------------------------------------------------

void U8(Bytes& b, uint8_t v) { b.push_back(v); }
void U16(Bytes& b, uint16_t v) { fixtures::PutU16(b, b.size(), v); }
void U32(Bytes& b, uint32_t v) { fixtures::AppendU32(b, v); }
// Copies the bit pattern instead of converting, so -0.0, infinities and NaN payloads reach the
// section unchanged. The low half goes first, giving a little-endian double.
void F64(Bytes& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  U32(b, static_cast<uint32_t>(bits));
  U32(b, static_cast<uint32_t>(bits >> 32));
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// The layout shared by texts, icons, pictures and music: a 32-bit byte count, then the bytes. An
// empty record is just the count 0.
void Counted(Bytes& b, const Bytes& more) {
  U32(b, static_cast<uint32_t>(more.size()));
  Append(b, more);
}
Bytes Item(uint32_t flags, int32_t ref_section, int32_t ref_index, int32_t data_section, int32_t data_index,
           int32_t icon, int32_t name, int32_t code) {
  return fixtures::ProgramItem(flags, ref_section, ref_index, data_section, data_index, icon, name, code);
}

// The output is first sized for the worst case by CompressBound and then cut to the length that
// Compress returns; leftover bytes would count as data after the image.
Bytes Compressed(const Bytes& indices, int width) {
  Bytes out(static_cast<size_t>(CompressBound(static_cast<int64_t>(indices.size()))));
  out.resize(static_cast<size_t>(Compress(out.data(), indices.data(), static_cast<int64_t>(indices.size()), width)));
  return out;
}

// A picture of a few colours with a shadow and a transparent corner.
Bytes Pattern(int width, int height, uint8_t base) {
  Bytes p(static_cast<size_t>(width) * height);
  // Runs of three equal pixels with values from 2 to 201. That leaves 0 (transparent) and 1
  // (shadow) to the first two pixels set below, and different bases give different pictures.
  for (int i = 0; i < width * height; ++i) p[i] = static_cast<uint8_t>(2 + (base + i / 3) % 200);
  p[0] = 0;
  if (p.size() > 1) p[1] = 1;
  return p;
}

// Four bytes a colour, in the order blue, green, red, zero. BuildStdPalette has to run before
// StdPalette is read.
Bytes Palette() {
  Bytes b;
  BuildStdPalette();
  for (int i = 0; i < kPaletteColours; ++i) {
    const RgbQuad& q = StdPalette.colours[i];
    Append(b, {q.blue, q.green, q.red, 0});
  }
  return b;
}

// Takes the bytes as they are, with no code page conversion, so callers can store bytes that are
// not valid text.
Bytes Text(const std::string& s) {
  Bytes b;
  Counted(b, Bytes(s.begin(), s.end()));
  return b;
}

// A complete small MIDI file: format 0, one track, 96 ticks to the quarter note, and a four-byte
// track holding only the end-of-track event.
Bytes Midi() {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  return b;
}

// A container as the editor might write it: every section kind, records the
// importers cannot reproduce from their files, editor flags on the items, and
// every FuncCode of the table (and some outside it) in the PROGRAM tree.
fixtures::ContainerSpec EverySectionSpec(bool scrambled) {
  fixtures::ContainerSpec spec;
  // This signature marks a container whose texts are scrambled, so it has to go together with the
  // ScrambleText call in the text section below.
  if (scrambled) spec.magic = {'R', 'E', 'L', 0x01};
  spec.editor_value = 4711;
  Bytes imports;
  for (const char* name : {"function", "real", "if", "iparam", "oparam", "group"}) {
    // Each name is a length byte and its characters. The order fixes the indices that the records
    // use: 0 is function, 1 real, 2 if, 3 iparam, 4 oparam and 5 group.
    U8(imports, static_cast<uint8_t>(std::strlen(name)));
    Append(imports, Bytes(name, name + std::strlen(name)));
  }
  fixtures::SetSection(spec, kSectionImport, 6, imports);
  Bytes klass(300);
  // Opaque bytes that wrap at 256 (37 * 7 = 259 becomes 3), so the section holds values that are
  // no text.
  for (size_t i = 0; i < klass.size(); ++i) klass[i] = static_cast<uint8_t>(i * 7);
  fixtures::SetSection(spec, kSectionClass, 3, klass);

  Bytes global;
  Append(global, Item(0x26, 0, 0, 3, 0, -1, 0, 47));   // the main function; root with bit 1 set
  Append(global, Item(0x04, 0, 1, 6, 0, 2, 1, 43));    // a number with an icon
  Append(global, Item(0x01, 0, 99, 8, 0, -1, -1, 56)); // a list group, odd IMPORT index
  Append(global, Item(0x22, 0, 1, 6, 1, -1, -1, 43));
  Append(global, Item(0x90, 0, 1, 6, 2, -1, -1, 43));  // switched off by bit 7 too
  fixtures::SetSection(spec, kSectionGlobal, 5, global);

  Bytes local;
  Append(local, Item(0x25, 0, 0, 4, 0, -1, -1, 47));
  Append(local, Item(0x22, 0, 3, -1, -1, -1, -1, 53));
  Append(local, Item(0x00, 0, 4, -1, -1, -1, -1, 54));
  fixtures::SetSection(spec, kSectionLocal, 3, local);

  // PROGRAM: a body, then every code of the table twice: alone, and with a
  // use, a parameter and a switched-off child under it.
  Bytes program;
  int records = 0;
  // Counts while appending, because the directory needs the exact number of records and the loops
  // depend on the size of the code table.
  auto add = [&](const Bytes& item) {
    Append(program, item);
    ++records;
  };
  std::vector<int32_t> codes;
  for (const FuncCodeInfo& info : AllFuncCodes()) codes.push_back(info.code);
  // Codes outside the table: zero, an unused one, a negative one, the largest signed 16-bit value
  // and one that needs more than 16 bits. They must come back by number.
  for (int32_t odd : {0, 9999, -5, 32767, 65536}) codes.push_back(odd);
  add(Item(0x01, 0, 0, -1, -1, -1, -1, 47));
  for (size_t i = 0; i < codes.size(); ++i) {
    // The last code must not announce a sibling, otherwise the root that follows would be read as
    // another child of the first body.
    const bool last = i + 1 == codes.size();
    add(Item(0x02, 0, 0, -1, -1, -1, -1, codes[i]));
    // Bit 3 has no part in the tree shape and must survive as a stored flag. Below this record
    // come two children, a use of a global and a switched-off item, and the latter has a child of
    // its own.
    add(Item(0x01 | (last ? 0 : 0x02) | 0x08, 0, 2, -1, -1, -1, -1, codes[i]));
    add(Item(0x02, 2, 1, -1, -1, -1, -1, 43));
    add(Item(0x11, 0, 2, -1, -1, 5, 2, 7));
    add(Item(0x00, 3, 1, 6, 3, -1, -1, 43));
  }
  add(Item(0x01, 0, 0, -1, -1, -1, -1, 47));  // a second body
  // Every code in each context it compiles in: a command in the body, a value
  // as what a variable of its type is assigned.
  constexpr int32_t kVariableCodes[kCodeTypeCount] = {0, 43, 63, 51, 44, 246, 48, 49, 45, 46};
  // A code can have several layouts and is added once for each. Values sit under a variable of the
  // matching type, picked from kVariableCodes by the context's number, since a bare value could
  // not stand among commands.
  for (const FuncCodeInfo& info : AllFuncCodes()) {
    for (const FuncLayout& layout : info.Layouts()) {
      if (layout.context == CodeType::kCommand) {
        add(Item(0x02, 0, 0, -1, -1, -1, -1, info.code));
      } else {
        add(Item(0x03, 2, 1, -1, -1, -1, -1, kVariableCodes[static_cast<int>(layout.context)]));
        add(Item(0x00, 0, 0, -1, -1, -1, -1, info.code));
      }
    }
  }
  // Each record added in the loop announces a sibling, so this one with clear flags is needed to
  // end the child list.
  add(Item(0x00, 0, 0, -1, -1, -1, -1, 0));  // the last child of the second body
  // A third root after the two bodies. Its references lead nowhere and must be carried over as
  // plain numbers, without being followed.
  add(Item(0x40, 5, -7, 99, -3, -1, -1, 1));  // an unknown ref section and data section
  fixtures::SetSection(spec, kSectionProgram, static_cast<uint32_t>(records), program);
  fixtures::SetSection(spec, kSectionStruc, 1, Bytes{1, 2, 3, 4, 5});

  Bytes reals;
  for (double v : {0.0, -0.0, 1.5, 0.1, 1e300, 5e-324, -2.5e-8, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN(), 123456789.0}) {
    F64(reals, v);
  }
  // A NaN with its quiet bit clear and a payload. No decimal spelling could bring it back, so it
  // has to travel as bits.
  uint64_t odd_nan = 0x7FF0000000000123ull;
  double signalling;
  std::memcpy(&signalling, &odd_nan, 8);
  F64(reals, signalling);
  // Ten values from the list and the NaN above; the count has to grow with the list.
  fixtures::SetSection(spec, kSectionReal, 11, reals);

  // Three blocks: English, Czech, and a neutral one in a code page nobody has.
  Bytes text;
  // Each block must have the same five entries. The explicit length 21 takes in the zero byte that
  // ends the literal, so this text contains a NUL beside 0x81, which code page 1252 leaves
  // undefined.
  const std::vector<std::vector<std::string>> blocks = {
      {"main", "score", "He said \"hi\"\r\n\ttab\\", std::string("\x81\x80 undefined in 1252", 21), ""},
      {"hlavn\xed", "", "\x9e\x9a\xe8", "", "\x01\x7f"},
      {"x", "y", "", "z", ""},
  };
  const uint32_t ids[3][2] = {{9, 1252}, {5, 1250}, {0, 77777}};
  for (int b = 0; b < 3; ++b) {
    U32(text, ids[b][0]);
    U32(text, ids[b][1]);
    // Taken by value because ScrambleText works in place; the table itself stays plain.
    for (std::string t : blocks[b]) {
      if (scrambled) ScrambleText(reinterpret_cast<uint8_t*>(t.data()), t.size());
      Append(text, Text(t));
    }
  }
  fixtures::SetSection(spec, kSectionText, 5, text);
  // The record count is the number of texts in one block (5), and the second parameter the number
  // of blocks (3), so the section holds fifteen texts.
  spec.sections[kSectionText].parameters = {1, 3, 0, 0};
  // 7 and 255 are true as well, but must not be turned into 1 on the way.
  fixtures::SetSection(spec, kSectionBool, 4, Bytes{0, 1, 7, 255});

  Bytes icons;
  Counted(icons, Compressed(Pattern(32, 32, 3), 32));      // the importer's bytes
  Bytes high = Pattern(32, 32, 9);
  high[500] = 230;                                          // no palette colour
  Counted(icons, Compressed(high, 32));
  Bytes padded = Compressed(Pattern(32, 32, 4), 32);
  padded.push_back(0x00);                                   // bytes after the image
  Counted(icons, padded);
  Bytes cut = Compressed(Pattern(32, 32, 5), 32);
  cut.resize(cut.size() / 2);                               // a stream that ends early
  Counted(icons, cut);
  fixtures::SetSection(spec, kSectionPicture, 4, icons);
  spec.sections[kSectionPicture].parameters = {1, 0, 0, 0};

  Bytes maps;
  U32(maps, 3);
  U32(maps, 2);
  for (uint32_t cell : {0u, 1u, 0xFFFFFFFFu, 2u, 3u, 0u}) {
    U32(maps, cell);
    // Only the cell with icon 2 gets a parameter. The cell 0xFFFFFFFF has no icon, yet still takes
    // up its eight bytes.
    U32(maps, cell == 2 ? 0x12345678u : 0u);
  }
  U32(maps, 0);  // an empty map
  U32(maps, 0);
  fixtures::SetSection(spec, kSectionMap, 2, maps);

  Bytes pictures;
  U32(pictures, 40);
  U32(pictures, 20);
  Counted(pictures, Compressed(Pattern(40, 20, 1), 40));
  U32(pictures, 0);
  U32(pictures, 0);
  Counted(pictures, Bytes{1, 2, 3});
  Bytes odd = Pattern(5, 3, 2);
  // The palette has 224 colours, so index 250 stands for none of them and a PNG alone could not
  // bring it back.
  odd[7] = 250;
  U32(pictures, 5);
  U32(pictures, 3);
  Counted(pictures, Compressed(odd, 5));
  fixtures::SetSection(spec, kSectionBackground, 3, pictures);
  spec.sections[kSectionBackground].parameters = {1, 0, 0, 0};

  Bytes sprites;
  // Writes the fixed part of a sprite record. The caller must then append phases times directions
  // counted pictures, as nothing stored says where the record ends.
  auto sprite_header = [&](uint32_t phases, uint32_t directions, uint32_t rest, uint16_t w, uint16_t h, double steps) {
    U32(sprites, phases);
    U32(sprites, directions);
    U32(sprites, rest);
    U16(sprites, w);
    U16(sprites, h);
    U32(sprites, 70);
    U32(sprites, 900);
    F64(sprites, steps);
  };
  sprite_header(2, 2, 5, 16, 8, 4.25);  // rest above the phase count, as stored
  // Two phases in two directions make four pictures.
  for (int k = 0; k < 4; ++k) Counted(sprites, Compressed(Pattern(16, 8, static_cast<uint8_t>(k)), 16));
  sprite_header(1, 1, 1, 0, 0, 8.0);    // zero-sized pictures
  Counted(sprites, Bytes{});
  sprite_header(2, 1, 1, 4, 4, 8.0);    // one picture the importer would write otherwise
  Bytes spare = Compressed(Pattern(4, 4, 6), 4);
  spare.push_back(0);
  Counted(sprites, spare);
  Counted(sprites, Compressed(Pattern(4, 4, 7), 4));
  fixtures::SetSection(spec, kSectionSprite, 3, sprites);
  spec.sections[kSectionSprite].parameters = {1, 0, 0, 0};

  Bytes sounds;
  // The byte count comes first but covers only the sample data, not the twelve header bytes.
  auto sound = [&](uint32_t rate, uint16_t tag, uint8_t channels, uint8_t bits, const Bytes& data) {
    U32(sounds, static_cast<uint32_t>(data.size()));
    U32(sounds, rate);
    U16(sounds, tag);
    U8(sounds, channels);
    U8(sounds, bits);
    Append(sounds, data);
  };
  Bytes pcm16;
  for (int i = 0; i < 64; ++i) U16(pcm16, static_cast<uint16_t>(i * 1000));
  sound(44100, 1, 2, 16, pcm16);
  sound(11025, 1, 1, 8, Bytes{128, 130, 126, 140, 100});
  sound(8000, 1, 1, 12, Bytes{1, 2, 3});     // no WAVE form the importer takes
  sound(22050, 1, 2, 16, Bytes{1, 2, 3});    // a part frame at the end
  // Sounds with a tag other than 1 begin their data with a WAVEFORMATEX. This one gives tag 2, one
  // channel, 22050 Hz, 11100 bytes a second, blocks of 512, 4 bits and 3 extra bytes, 21 bytes in
  // all before the five bytes of sound.
  Bytes adpcm;
  U16(adpcm, 2);
  U16(adpcm, 1);
  U32(adpcm, 22050);
  U32(adpcm, 11100);
  U16(adpcm, 512);
  U16(adpcm, 4);
  U16(adpcm, 3);
  Append(adpcm, Bytes{0xF4, 0x01, 0x07});    // extra bytes, odd length
  Append(adpcm, Bytes{9, 8, 7, 6, 5});
  sound(22050, 2, 1, 4, adpcm);
  sound(22050, 2, 1, 4, Bytes{1, 2});        // too short for its WAVEFORMATEX
  sound(22050, 2, 2, 4, adpcm);              // header disagrees with the WAVEFORMATEX
  fixtures::SetSection(spec, kSectionSound, 7, sounds);

  Bytes music;
  Counted(music, Midi());
  // Four bytes that are no MIDI file, and then an empty record; neither can be written out as a
  // .mid file.
  Counted(music, Bytes{'R', 'I', 'F', 'F'});
  Counted(music, Bytes{});
  fixtures::SetSection(spec, kSectionMusic, 3, music);
  fixtures::SetSection(spec, kSectionPalette, 224, Palette());
  return spec;
}

// ---- the round trip ---------------------------------------------------------------------------

class SourceWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder under its own name, emptied before the test and left in place
    // afterwards, so the files of a failed run can be looked at.
    dir_ = fs::path(KOLVO_BINARY_DIR) / "source_writer_test.work" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  static void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A file that cannot be opened gives an empty result; the size check in ExpectSameSections then
  // reports it.
  static Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Source and assets into `dir_/name`, then built again.
  Bytes Again(const Bytes& container, const std::string& name, WrittenSource* written = nullptr) {
    // WriteSource returns the source and its assets in memory. The asset paths are relative to the
    // source, so both must be written under the same folder before CompileSourceFile can find
    // them.
    WrittenSource source = WriteSource(container.data(), container.size(), name, name + ".klv");
    const fs::path dir = dir_ / name;
    for (const auto& [path, bytes] : source.files) WriteFile(dir / path, bytes);
    WriteFile(dir / (name + ".kls"), Bytes(source.source.begin(), source.source.end()));
    if (written) *written = source;
    try {
      return CompileSourceFile((dir / (name + ".kls")).string());
    } catch (const BuildError& e) {
      // A refused source becomes a test failure with its message, and the empty result stops the
      // comparison at its first size check.
      ADD_FAILURE() << name << ": " << e.Describe();
      return {};
    }
  }

  // Header, directory entries and section data compared one by one, so that
  // a failure names the section.
  static void ExpectSameSections(const Bytes& a, const Bytes& b, const std::string& name) {
    // 528 bytes are the 16-byte header and sixteen directory entries of 32 bytes. The ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_GE(a.size(), 528u);
    ASSERT_GE(b.size(), 528u) << name;
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin())) << name << ": header";
    // Bytes 8 to 11 of the header say where the data begins; the sections then lie one after
    // another. Each container is walked with its own sizes, so a section of the wrong length does
    // not make all later ones look different. 64-bit sums keep a broken size from wrapping past
    // the bounds check.
    uint64_t at_a = ReadU32(a.data() + 8), at_b = ReadU32(b.data() + 8);
    for (int n = 0; n < kSectionCount; ++n) {
      const uint8_t* ea = a.data() + 16 + 32 * n;
      const uint8_t* eb = b.data() + 16 + 32 * n;
      EXPECT_EQ(0, std::memcmp(ea, eb, 32)) << name << ": directory entry of " << kSectionNames[n];
      const uint32_t size = ReadU32(ea);
      if (at_a + size <= a.size() && at_b + size <= b.size()) {
        EXPECT_EQ(0, std::memcmp(a.data() + at_a, b.data() + at_b, size)) << name << ": section " << kSectionNames[n];
      }
      at_a += size;
      at_b += ReadU32(eb);
    }
    // Catches what the walk leaves out, such as bytes between the directory and the data or after
    // the last section.
    EXPECT_EQ(a, b) << name << ": the whole container";
  }

  fs::path dir_;
};

TEST_F(SourceWriterTest, EveryProgramOfTheProjectComesBack) {
  std::vector<fs::path> sources;
  for (const char* folder :
       {"examples", "tests/programs", "bench/programs", "tests/desktop", "tests/launcher", "tests/hardening"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(KOLVO_SOURCE_DIR) / folder)) {
      if (entry.path().extension() == ".kls") sources.push_back(entry.path());
    }
  }
  int built = 0;
  for (const fs::path& source : sources) {
    Bytes container;
    try {
      container = CompileSourceFile(source.string());
    } catch (const BuildError&) {
      continue;  // sources that show the builder's errors
    }
    ++built;
    // The folder goes into the name because programs in different folders may share a file name
    // and would overwrite each other's output.
    const std::string name = source.parent_path().filename().string() + "_" + source.stem().string();
    ExpectSameSections(container, Again(container, name), name);
  }
  // A lower limit, since sources that fail to build are skipped: without it a builder that refused
  // everything would pass.
  EXPECT_GE(built, 30);
}

TEST_F(SourceWriterTest, EverySectionKindAndEveryCodeComesBack) {
  for (bool scrambled : {false, true}) {
    const Bytes container = fixtures::BuildContainer(EverySectionSpec(scrambled));
    const std::string name = scrambled ? "scrambled" : "plain";
    WrittenSource written;
    ExpectSameSections(container, Again(container, name, &written), name);
    // The readable parts: names from the table, parameters by name, uses,
    // texts with their translations, codes without a name by number.
    for (const char* piece : {"  function [data local 0, name 0, flags 38]", "real -> global 1", "@9999",
                              "code -5", "cs:\"hlavní\"", "neutral:bytes \"79\"", "\"\\u0081€ undefined", "~while_cond", "languages { en 9 1252 cs 5 1250 neutral 0 77777 }",
                              "wav \"", "midi \"", "sheet \"", "png \"", "stream \"", "bits \"7ff8", "if [flags 8]",
                              "iparam [flags 32]"}) {
      // Flags are spelt only where the tree does not already show them. The stored 0x22 of iparam
      // loses its sibling bit and is written as 32, and 0x0B on the second "if" leaves 8. A root
      // has no siblings to show, so the 0x26 of the main function stays complete as 38. The text
      // "y" comes as the byte 79 because its code page is unknown.
      EXPECT_NE(written.source.find(piece), std::string::npos) << name << ": " << piece;
    }
  }
}

TEST_F(SourceWriterTest, HeaderGapTrailerNamesAndPaletteComeBack) {
  struct Case {
    const char* name;
    void (*change)(fixtures::ContainerSpec&, Bytes&);
  };
  const Case cases[] = {
      {"gap", [](fixtures::ContainerSpec& s, Bytes&) {
         // The seven 0xAB bytes go in front of the IMPORT data and the data offset moves to 535,
         // so they lie between directory and sections.
         s.header_offset = 528 + 7;
         s.sections[0].data.insert(s.sections[0].data.begin(), 7, 0xAB);
       }},
      {"trailer", [](fixtures::ContainerSpec&, Bytes& bytes) { bytes.resize(bytes.size() + 999, 0x5A); }},
      {"entries", [](fixtures::ContainerSpec& s, Bytes&) { s.directory_count = 3; }},
      {"palette", [](fixtures::ContainerSpec& s, Bytes&) { s.sections[kSectionPalette].data[17] ^= 1; }},
      {"palette_count", [](fixtures::ContainerSpec& s, Bytes&) { s.sections[kSectionPalette].count = 0; }},
      {"import_raw", [](fixtures::ContainerSpec& s, Bytes&) { s.sections[kSectionImport].count = 2; }},
      {"import_binary", [](fixtures::ContainerSpec& s, Bytes&) { s.sections[kSectionImport].data[3] = 0x01; }},
  };
  for (const Case& c : cases) {
    fixtures::ContainerSpec spec = EverySectionSpec(false);
    Bytes extra;
    c.change(spec, extra);
    Bytes container = fixtures::BuildContainer(spec);
    // The trailer can be added only after the container is built, as no section owns it. Its
    // lambda fills `extra` merely to signal this; the other cases change the spec beforehand.
    if (!extra.empty() || std::string(c.name) == "trailer") container.resize(container.size() + 999, 0x5A);
    // The gap shifted the IMPORT bytes: the directory size stays, the first 7 bytes are the gap.
    ExpectSameSections(container, Again(container, c.name), c.name);
  }
  // A section name that is not the usual one.
  Bytes container = fixtures::BuildContainer(EverySectionSpec(false));
  // The section name takes bytes 8 to 15 of the 32-byte directory entry. This one has a quote and
  // a control character, which the source must escape.
  std::memcpy(container.data() + 16 + 32 * kSectionStruc + 8, "ST\"RUC\x01 ", 8);
  ExpectSameSections(container, Again(container, "names"), "names");
}

TEST_F(SourceWriterTest, AWindowsExecutableBecomesSourceAndAssets) {
  const Bytes container = fixtures::BuildContainer(EverySectionSpec(false));
  const Bytes exe = fixtures::BuildWindowsExecutable(container, fixtures::WindowsSpec{});
  WriteFile(dir_ / "GAME.EXE", exe);
  // Runs the real command-line tool rather than the library. The single quotes keep paths with
  // spaces together.
  const std::string command = "'" + std::string(KOLVO_BINARY_DIR) + "/kolvo-build' --source '" +
                              (dir_ / "GAME.EXE").string() + "' -d '" + (dir_ / "out").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(fs::exists(dir_ / "out/GAME.kls"));
  int pngs = 0, wavs = 0, midis = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "out/GAME-assets")) {
    const std::string ext = entry.path().extension().string();
    pngs += ext == ".png";
    wavs += ext == ".wav";
    midis += ext == ".mid";
  }
  // All four icons get a PNG, damaged streams included; the zero-sized picture and the zero-sized
  // sprite get none.
  EXPECT_EQ(pngs, 4 + 2 + 2);  // icons, pictures with a PNG form, sprite sheets
  // The two plain PCM sounds and the first ADPCM one. The 12-bit sound, the one ending in a part
  // frame, the one too short for its format and the one that contradicts it are kept in another
  // form.
  EXPECT_EQ(wavs, 3);
  EXPECT_EQ(midis, 1);
  // The pictures are real PNG files of the palette colours.
  RgbaImage icon;
  std::string error;
  ASSERT_TRUE(ReadPng((dir_ / "out/GAME-assets/icon_0.png").string(), &icon, &error)) << error;
  EXPECT_EQ(icon.width, 32);
  const Bytes pattern = Pattern(32, 32, 3);
  // The container stores the bottom row first and PNG the top row first, so index 0 is found in
  // PNG row 31.
  const uint8_t* bottom_left = icon.pixels.data() + 31 * 32 * 4;
  EXPECT_EQ(bottom_left[3], 0) << "index 0 is transparent";
  EXPECT_EQ(PaletteIndexOf(bottom_left[4], bottom_left[5], bottom_left[6], bottom_left[7]), 1) << "index 1 is the shadow";
  // The same flip seen from the other end: the first PNG pixel is entry 992 of the pattern, 2 + (3
  // + 330) % 200 = 135.
  EXPECT_EQ(PaletteIndexOf(icon.pixels[0], icon.pixels[1], icon.pixels[2], icon.pixels[3]), pattern[31 * 32]);

  const std::string rebuild = "'" + std::string(KOLVO_BINARY_DIR) + "/kolvo-build' '" +
                              (dir_ / "out/GAME.kls").string() + "' -c '" + (dir_ / "again.klv").string() + "'";
  ASSERT_EQ(std::system(rebuild.c_str()), 0) << rebuild;
  ExpectSameSections(container, ReadFile(dir_ / "again.klv"), "GAME.EXE");
}

TEST_F(SourceWriterTest, AKolvoExecutableBecomesSourceToo) {
  const std::string bin = std::string(KOLVO_BINARY_DIR) + "/kolvo-build";
  const std::string guess = std::string(KOLVO_SOURCE_DIR) + "/examples/guess.kls";
  // Four steps joined by &&, so the first failure ends the chain: build an executable, build the
  // bare container as the reference, turn the executable into source, and build that source again.
  const std::string commands = "cd '" + dir_.string() + "' && '" + bin + "' '" + guess + "' -o guess && '" + bin +
                               "' '" + guess + "' -c guess.klv && '" + bin + "' --source guess -d src && '" + bin +
                               "' src/guess.kls -c again.klv";
  ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
  ExpectSameSections(ReadFile(dir_ / "guess.klv"), ReadFile(dir_ / "again.klv"), "guess");
  EXPECT_TRUE(fs::exists(dir_ / "src/guess-assets/icon_1.png"));
  // Comments say what the records hold: names, initial values, constants.
  const Bytes text = ReadFile(dir_ / "src/guess.kls");
  const std::string source(text.begin(), text.end());
  for (const char* piece : {"real [data real 1, name 11]  // guesses = 0", "list_size {  // = 10",
                            "list_step [data real 3]  // = 1", "num {  // = 100", "function -> global 12 {  // ask"}) {
    EXPECT_NE(source.find(piece), std::string::npos) << piece;
  }
}

TEST_F(SourceWriterTest, AProgramWrittenBackCanBeEditedAndRun) {
  const Bytes container = CompileSourceFile(std::string(KOLVO_SOURCE_DIR) + "/examples/hello.kls");
  WrittenSource written;
  ExpectSameSections(container, Again(container, "hello", &written), "hello");
  // Change the greeting and add a second line with an element the program
  // did not use before.
  std::string source = written.source;
  const std::string greeting = "\"Hello from Kolvo\"";
  // Checked before use because replace and insert throw when given npos, which would hide the real
  // cause.
  ASSERT_NE(source.find(greeting), std::string::npos);
  source.replace(source.find(greeting), greeting.size(), "\"Ahoj z Kolva\"");
  const std::string ending = "    return_code {";
  ASSERT_NE(source.find(ending), std::string::npos);
  // The new elements need no change to the IMPORT section of the source, since the build adds
  // names that it lacks. The digits 4 and 2 print as 42.
  source.insert(source.find(ending), "    console_write {\n      number_to_text {\n        num { digit_4 digit_2 }\n      }\n    }\n");
  WriteFile(dir_ / "hello/hello.kls", Bytes(source.begin(), source.end()));
  const std::string bin = KOLVO_BINARY_DIR;
  const std::string commands = "cd '" + (dir_ / "hello").string() + "' && '" + bin + "/kolvo-build' hello.kls -c edited.klv && '" +
                               bin + "/kolvo' --headless edited.klv > out.txt";
  ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
  const Bytes out = ReadFile(dir_ / "hello/out.txt");
  // The line end stands between the two outputs and not after the second.
  EXPECT_EQ(std::string(out.begin(), out.end()), "Ahoj z Kolva\r\n42");
}

TEST_F(SourceWriterTest, AKeptStreamGivesWayToAnEditedPicture) {
  const Bytes container = fixtures::BuildContainer(EverySectionSpec(false));
  WrittenSource written;
  ExpectSameSections(container, Again(container, "edit", &written), "edit");
  // Icon 2 has bytes after its image, so its stream is kept beside its PNG.
  const fs::path png = dir_ / "edit/edit-assets/icon_2.png";
  ASSERT_NE(written.source.find("stream \"edit-assets/icon_2.stream\""), std::string::npos);
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(ReadPng(png.string(), &image, &error));
  BuildStdPalette();
  // An exact palette colour is used, so the importer maps the pixel back to the same index without
  // rounding.
  const RgbQuad& red = StdPalette.colours[NearestIndexOf(255, 0, 0)];
  // Byte 40 starts pixel 10 of the top PNG row, at four bytes a pixel.
  image.pixels[40] = red.red;
  image.pixels[41] = red.green;
  image.pixels[42] = red.blue;
  image.pixels[43] = 255;
  // Write the edited PNG through the builder's own importer's counterpart.
  std::string command = "convert -size 32x32 -depth 8 rgba:- '" + png.string() + "'";
  // Pipes raw RGBA pixels to ImageMagick's convert, which must be installed where the test runs.
  // pclose waits for it, so the file is complete before the build reads it.
  FILE* pipe = popen(command.c_str(), "w");
  ASSERT_NE(pipe, nullptr);
  fwrite(image.pixels.data(), 1, image.pixels.size(), pipe);
  ASSERT_EQ(pclose(pipe), 0);
  const Bytes again = CompileSourceFile((dir_ / "edit/edit.kls").string());
  Bytes indices = Bytes(1024);
  ContainerView view;
  ASSERT_EQ(CheckContainer(again.data(), again.size(), &view), ContainerStatus::kValid);
  const uint8_t* icons = SectionStart(view, kSectionPicture);
  const uint8_t* third = icons;
  // Records have no index table: the third icon is reached by stepping over two counts and their
  // data.
  for (int i = 0; i < 2; ++i) third += 4 + ReadU32(third);
  const Bytes expected_pixels = [&] {
    Bytes p = Pattern(32, 32, 4);
    // The same pixel in container order: PNG row 0 is the last stored row, so it lies at 31 * 32 +
    // 10 = 1002.
    p[31 * 32 + 10] = NearestIndexOf(255, 0, 0);
    return p;
  }();
  ASSERT_TRUE(Expand(indices.data(), 1024, third + 4, ReadU32(third), 32));
  EXPECT_EQ(indices, expected_pixels);
  // Equal to a fresh compression, so neither the kept stream nor its extra byte was used once the
  // picture had changed.
  EXPECT_EQ(Bytes(third + 4, third + 4 + ReadU32(third)), Compressed(expected_pixels, 32)) << "compressed anew";
}

TEST_F(SourceWriterTest, DamagedContainersAreRefusedWithoutFiles) {
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    const char* message;
  };
  // Offsets follow the directory layout: entry n starts at 16 + 32 * n with its size, has its
  // count at +4 and its parameters from +16. So +20 in TEXT is the number of language blocks.
  // Changed counts have to clash with the unchanged size, as with 12 reals needing 96 bytes where
  // 88 are stored.
  const Case cases[] = {
      {"small", [](Bytes& b) { b.resize(400); }, "smaller than a container"},
      {"magic", [](Bytes& b) { b[3] = 2; }, "KLV"},
      {"past_end", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * 15, 100000); }, "past its end"},
      {"directory", [](Bytes& b) { fixtures::PutU32(b, 8, 400); }, "inside the directory"},
      {"tree_size", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionLocal + 4, 2); }, "LOCAL: 96 bytes do not hold 2"},
      {"child", [](Bytes& b) {
         // The last PROGRAM record promises a child.
         ContainerView v;
         CheckContainer(b.data(), b.size(), &v);
         uint8_t* last = const_cast<uint8_t*>(SectionEnd(v, kSectionProgram)) - 32;
         last[0] |= 1;
       }, "promises a child or a sibling"},
      {"sibling", [](Bytes& b) {
         ContainerView v;
         CheckContainer(b.data(), b.size(), &v);
         uint8_t* local = const_cast<uint8_t*>(SectionStart(v, kSectionLocal));
         // Byte 64 holds the flags of record 2, the last of LOCAL, so nothing is left to be the
         // promised sibling.
         local[64] |= 2;  // the last child of the main root claims a next sibling
       }, "LOCAL: record 0 promises"},
      {"text_blocks", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionText + 20, 4); }, "TEXT: language block 3"},
      {"text_count", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionText + 4, 6); }, "TEXT"},
      {"reals", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionReal + 4, 12); }, "REAL: 88 bytes do not hold 12"},
      {"bools", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionBool + 4, 3); }, "BOOL"},
      {"icons", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionPicture + 4, 5); }, "PICTURE: an icon runs past"},
      {"map", [](Bytes& b) {
         ContainerView v;
         CheckContainer(b.data(), b.size(), &v);
         // The first word is the width. With the height of 2 left alone, the map claims six
         // million cells of eight bytes each.
         fixtures::PutU32(b, static_cast<size_t>(SectionOffset(v, kSectionMap)), 3000000);
       }, "MAP: the cells of map 0"},
      {"sprite", [](Bytes& b) {
         ContainerView v;
         CheckContainer(b.data(), b.size(), &v);
         // The first word is the phase count. Times two directions it asks for 0x80000000
         // pictures, which no longer fits a signed 32-bit number.
         fixtures::PutU32(b, static_cast<size_t>(SectionOffset(v, kSectionSprite)), 0x40000000);
       }, "SPRITE: the pictures of sprite 0"},
      {"sound", [](Bytes& b) {
         ContainerView v;
         CheckContainer(b.data(), b.size(), &v);
         fixtures::PutU32(b, static_cast<size_t>(SectionOffset(v, kSectionSound)), 0xFFFFFFF0);
       }, "SOUND: a sound runs past"},
      {"music", [](Bytes& b) { fixtures::PutU32(b, 16 + 32 * kSectionMusic + 4, 9); }, "MUSIC"},
  };
  const Bytes good = fixtures::BuildContainer(EverySectionSpec(false));
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    try {
      WriteSource(bad.data(), bad.size(), "x", "x");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const SourceWriteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    // The same damage goes through the file interface, which reports by its return value and an
    // error text rather than by an exception, and must not even create the output folder.
    WriteFile(dir_ / (std::string(c.name) + ".klv"), bad);
    std::string written, error;
    const fs::path out = dir_ / (std::string(c.name) + "_out");
    EXPECT_FALSE(WriteSourceFromFile((dir_ / (std::string(c.name) + ".klv")).string(), out.string(), &written, &error))
        << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name << ": left files behind";
  }
}

TEST_F(SourceWriterTest, DeepNestingIsRefusedNotFollowed) {
  fixtures::ContainerSpec spec = fixtures::MinimalProgramSpec();
  Bytes program;
  const int depth = 100000;
  // Each record is the only child of the one before, and the last has clear flags, so the tree is
  // well formed and only its depth of 100000 is at issue. Following it by recursion could exhaust
  // the stack.
  for (int i = 0; i < depth; ++i) Append(program, Item(i + 1 < depth ? 1 : 0, 0, 0, -1, -1, -1, -1, 1));
  fixtures::SetSection(spec, kSectionProgram, depth, program);
  fixtures::SetSection(spec, kSectionPalette, 224, Palette());
  const Bytes container = fixtures::BuildContainer(spec);
  try {
    WriteSource(container.data(), container.size(), "deep", "deep");
    ADD_FAILURE() << "accepted";
  } catch (const SourceWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
  }
}

TEST_F(SourceWriterTest, RecordSourceErrorsNameTheirPlace) {
  const std::string head = "container { magic plain header 2230 528 16 }\n";
  std::string sections;
  for (int n = 0; n < kSectionCount; ++n) {
    std::string word = kSectionNames[n];
    // Section names are padded with spaces to their fixed width, while the source form wants the
    // bare word.
    word = word.substr(0, word.find(' '));
    // TEXT needs its languages even when it has no texts; the other sections can be given as zero
    // records of raw bytes.
    sections += "section " + word + (n == kSectionText ? " params 1 1 0 0 { languages { en 9 1252 } }\n" : " count 0 raw hex \"\"\n");
  }
  struct Case {
    std::string source;
    const char* message;
  };
  const Case cases[] = {
      {head + "section CLASS count 0 raw hex \"\"\n", "2:9: expected the section IMPORT"},
      {head + "section IMPORT { \"if\" }\nsection CLASS count 0 raw hex \"\"\nsection GLOBAL { if { nonsense } }", "4:23: 'nonsense' is not an element"},
      {head + "section IMPORT count 0 raw hex \"\"\nsection CLASS count 0 raw hex \"\"\nsection GLOBAL { if }", "4:18: the element is not in the IMPORT section"},
      {head + "section IMPORT { }\nsection CLASS count 0 raw hex \"\"\nsection GLOBAL { @9999 }", "4:18: the element is not in the IMPORT section"},
      {head + "section IMPORT count 1 raw hex \"abc\"", "hexadecimal bytes come in pairs"},
      {head + "section IMPORT raw hex \"\"", "needs its record count"},
      {"container { header 2230 500 16 }", "inside the directory"},
      {"container { header 2230 530 16 }", "gap before the section data holds 0 bytes"},
      {head + sections.substr(0, sections.find("section MAP")) + "section MAP { map 2 1 { 1 } }", "lists 1"},
      {head + sections + "section PALETTE standard", "expected the end of the source"},
  };
  for (const Case& c : cases) {
    try {
      CompileRecordSource(c.source, "t.kls", ".");
      ADD_FAILURE() << "accepted: " << c.source;
    } catch (const BuildError& e) {
      EXPECT_NE(e.Describe().find(c.message), std::string::npos) << e.Describe();
    }
  }
  // An element that IMPORT lacks joins it at its end.
  {
    std::string edited = head + sections;
    auto replace = [&](const std::string& from, const std::string& to) { edited.replace(edited.find(from), from.size(), to); };
    replace("section IMPORT count 0 raw hex \"\"", "section IMPORT { \"if\" }");
    replace("section PROGRAM count 0 raw hex \"\"", "section PROGRAM { if { while } }");
    const Bytes built = CompileRecordSource(edited, "t.kls", ".");
    ContainerView view;
    ASSERT_EQ(CheckContainer(built.data(), built.size(), &view), ContainerStatus::kValid);
    EXPECT_EQ(SectionRecordCount(view, kSectionImport), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SectionStart(view, kSectionImport)), SectionSize(view, kSectionImport)),
              std::string("\x02if\x05while"));
    // Record 1 starts at byte 32 and has its reference index at +8. "if" keeps entry 0, and
    // "while" gets entry 1.
    EXPECT_EQ(ReadI32(SectionStart(view, kSectionProgram) + 32 + 8), 1) << "while refers to its new entry";
  }
  // The bare minimum of the form builds.
  EXPECT_NO_THROW(CompileRecordSource(head + sections, "t.kls", "."));
}

}  // namespace
}  // namespace kolvo::builder
