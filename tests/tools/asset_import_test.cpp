// Assets made with real tools (ImageMagick, sox) imported into containers:
// the colour conversion of PNG pixels, icon and sprite cutting, WAV formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "values/palette.h"
#include "tools/builder/program_assembler.h"
#include "tools/builder/source_parser.h"
#include "values/image_codec.h"

namespace kolvo::builder {
namespace {

namespace fs = std::filesystem;

// Gives a test its own working folder, tools to make asset files in it, and a way to compile
// program text that refers to them. Tests first create assets with MakePng or Run, then call
// Assemble or ErrorOf, since the builder reads the named files from that folder.
class AssetImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, so tests with equal asset names such as
    // pcm8.wav do not overwrite one another, even when they run in parallel.
    dir_ = fs::path(KOLVO_BINARY_DIR) / "asset_import_test.work" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left. Nothing is removed after a test, so the assets of a failed
    // one can still be looked at.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // Runs a shell command inside the test folder. A nonzero exit status is a fatal failure, but
  // ASSERT_EQ returns just from this helper: the calling test goes on and usually fails again at
  // the asset that was not made.
  void Run(const std::string& command) {
    std::string line = "cd '" + dir_.string() + "' && " + command + " 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
  }

  // A PNG made by ImageMagick from a pixel list: every pixel `fill` except `points`.
  struct Pixel {
    // Position from the top-left corner, then the channels from 0 to 255; a = 0 is fully
    // transparent.
    int x, y, r, g, b, a;
  };
  // Writes the image as ImageMagick's text format, one line per pixel, and converts that. The
  // coordinates in `fill` are ignored. If `points` names a position twice, the later entry wins,
  // because the search does not stop at the first match.
  void MakePng(const std::string& name, int w, int h, Pixel fill, const std::vector<Pixel>& points) {
    std::ofstream txt(dir_ / (name + ".txt"));
    txt << "# ImageMagick pixel enumeration: " << w << "," << h << ",255,srgba\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Pixel p = fill;
        for (const Pixel& q : points) {
          if (q.x == x && q.y == y) p = q;
        }
        txt << x << "," << y << ": (" << p.r << "," << p.g << "," << p.b << "," << p.a << ")\n";
      }
    }
    // The text must be flushed to disk before convert, a separate process, opens it.
    txt.close();
    // The PNG32: prefix forces 8-bit RGBA. Without it ImageMagick may choose a palette or grey PNG
    // for images with few colours.
    Run("convert " + name + ".txt PNG32:" + name);
  }

  // Parses and assembles in one go, so a BuildError from either stage reaches the caller. The name
  // assets.kls exists just for messages; no such file is written.
  ContainerSections Assemble(const std::string& source) {
    ProgramSource program = ParseProgram(source, "assets.kls");
    // Has to be set before assembling, as the source names its assets relative to this folder.
    program.base_dir = dir_.string();
    return AssembleProgram(program);
  }

  // Returns the message of a BuildError, or "no error" when the source builds, so that a
  // comparison fails with readable text. Exceptions of other types pass through and fail the test.
  std::string ErrorOf(const std::string& source) {
    try {
      Assemble(source);
    } catch (const BuildError& error) {
      return error.Describe();
    }
    return "no error";
  }

  // A file that cannot be opened gives an empty vector, not a failure.
  std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Unpacks a stored picture stream into w * h palette indexes, one byte a pixel, in stored row
  // order.
  static std::vector<uint8_t> Expanded(const std::vector<uint8_t>& stream, int w, int h) {
    // The 0xEE filler (238) is not an index these tests expect, so a pixel that Expand leaves
    // unwritten shows up in the comparisons.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0xEE);
    EXPECT_TRUE(Expand(pixels.data(), static_cast<int64_t>(pixels.size()), stream.data(),
                       static_cast<int64_t>(stream.size()), w));
    return pixels;
  }

  fs::path dir_;
};

TEST_F(AssetImportTest, IconPixelsGoThroughThePalette) {
  // The fill is opaque white, which the checks below expect as index 212. Row 0 holds one special
  // case per column.
  MakePng("icon.png", 32, 32, {0, 0, 255, 255, 255, 255},
          {{0, 0, 255, 0, 0, 255},      // pure red
           {1, 0, 149, 34, 140, 255},   // exactly palette entry 0
           {2, 0, 97, 30, 111, 255},    // exactly palette entry 1
           {3, 0, 10, 20, 30, 0},       // fully transparent
           {4, 0, 150, 34, 140, 255},   // next to entry 0: a colour
           {5, 0, 255, 0, 0, 128},      // half transparent counts as its colour
           {6, 0, 0, 0, 255, 255},      // pure blue
           {0, 31, 0, 0, 0, 255}});     // black, bottom-left
  ContainerSections c = Assemble("icon i = png \"icon.png\"\nmain { body { } }");
  ASSERT_EQ(c.icons.size(), 1u);
  std::vector<uint8_t> p = Expanded(c.icons[0], 32, 32);
  // Stored bottom row first: image row y is stored row 31 - y.
  auto at = [&](int x, int y) { return p[static_cast<size_t>(31 - y) * 32 + x]; };
  // For the image's top-left pixel the lambda reads p[31 * 32 + 0], which is p[992].
  EXPECT_EQ(at(0, 0), 2);
  EXPECT_EQ(at(1, 0), 0);
  EXPECT_EQ(at(2, 0), 1);
  // Full transparency gives index 0, the same as the exact colour of entry 0 in column 1.
  EXPECT_EQ(at(3, 0), 0);
  // Shifted right by 2, red 150 and red 149 both become 37, so at six bits this colour equals
  // entry 0. The result must still be 2 or more: the exact match with entries 0 and 1 has to use
  // the full 8-bit values, before they are reduced.
  EXPECT_EQ(at(4, 0), NearestPaletteIndex(150 >> 2, 34 >> 2, 140 >> 2));
  EXPECT_GE(at(4, 0), 2);
  EXPECT_EQ(at(5, 0), 2);
  EXPECT_EQ(at(6, 0), 134);
  // The bottom-left pixel lies in stored row 0, at p[0]; a picture stored top row first would give
  // 212 here.
  EXPECT_EQ(at(0, 31), 223);
  EXPECT_EQ(at(7, 0), 212);
  EXPECT_EQ(at(31, 31), 212);
}

TEST_F(AssetImportTest, IconsAreCutFromSheetsAndMustBe32By32) {
  // Blue for columns 32 to 63, so the two halves of the 64 x 32 sheet are two icons of one colour
  // each.
  std::vector<Pixel> right_half_blue;
  for (int y = 0; y < 32; ++y) {
    for (int x = 32; x < 64; ++x) right_half_blue.push_back({x, y, 0, 0, 255, 255});
  }
  MakePng("sheet.png", 64, 32, {0, 0, 255, 0, 0, 255}, right_half_blue);
  ContainerSections c = Assemble(
      "tile left = png \"sheet.png\" at 0 0\ntile right = png \"sheet.png\" at 32 0\n"
      "map m = map 2 1 { right left }\nmain { body { } }");
  ASSERT_EQ(c.icons.size(), 2u);
  // All 1024 pixels (32 x 32) are compared, so a cut that is off by one column would bring in the
  // other colour.
  EXPECT_EQ(Expanded(c.icons[0], 32, 32), std::vector<uint8_t>(1024, 2));
  EXPECT_EQ(Expanded(c.icons[1], 32, 32), std::vector<uint8_t>(1024, 134));
  ASSERT_EQ(c.maps.size(), 1u);
  // Icons are numbered in the order of their declarations, not of their use: the map names `right`
  // first, yet that cell holds 1.
  EXPECT_EQ(c.maps[0].cells[0].icon, 1u);
  EXPECT_EQ(c.maps[0].cells[1].icon, 0u);

  EXPECT_EQ(ErrorOf("icon i = png \"sheet.png\"\nmain { body { } }"),
            "assets.kls:1:10: an icon is 32 x 32 pixels; 'sheet.png' is 64 x 32 (take a part of it with 'at X Y')");
  // The cut would end at column 40 + 32 = 72, past the sheet's width of 64. Column 10 of the
  // message is where `png` stands.
  EXPECT_EQ(ErrorOf("icon i = png \"sheet.png\" at 40 0\nmain { body { } }"),
            "assets.kls:1:10: the rectangle 32 x 32 at (40, 0) does not fit into 'sheet.png' (64 x 32)");
  // The temporary stream closes at the end of this statement, so the file is complete when ErrorOf
  // reads it.
  std::ofstream(dir_ / "fake.png") << "not a PNG";
  EXPECT_NE(ErrorOf("icon i = png \"fake.png\"\nmain { body { } }")
                .find("assets.kls:1:10: 'fake.png' is not a readable PNG file"),
            std::string::npos);
}

TEST_F(AssetImportTest, PicturesAndSpritesKeepTheirSizes) {
  // Width and height differ and neither is a multiple of 4, which would expose swapped dimensions
  // or padded rows. The black pixel sits in the top-right corner.
  MakePng("small.png", 5, 3, {0, 0, 255, 255, 255, 255}, {{4, 0, 0, 0, 0, 255}});
  // Blue for columns 4 to 7 over the full height: the right half of the sheet is the second phase
  // in both directions.
  std::vector<Pixel> second_phase;
  for (int y = 0; y < 8; ++y) {
    for (int x = 4; x < 8; ++x) second_phase.push_back({x, y, 0, 0, 255, 255});
  }
  MakePng("walk.png", 8, 8, {0, 0, 255, 0, 0, 255}, second_phase);
  ContainerSections c = Assemble(
      "picture p = png \"small.png\"\n"
      "sprite s = sprite { phases 2 directions 2 rest 1 delay 100 level 5 steps 4 sheet png \"walk.png\" }\n"
      "main { body { } }");
  ASSERT_EQ(c.pictures.size(), 1u);
  EXPECT_EQ(c.pictures[0].width, 5u);
  EXPECT_EQ(c.pictures[0].height, 3u);
  std::vector<uint8_t> p = Expanded(c.pictures[0].stream, 5, 3);
  EXPECT_EQ(p[2 * 5 + 4], 223);  // top-right pixel, stored in the last row
  // The bottom-right pixel of the image, at the end of stored row 0; it has the white fill.
  EXPECT_EQ(p[4], 212);
  ASSERT_EQ(c.sprites.size(), 1u);
  const SpriteRecord& s = c.sprites[0];
  EXPECT_EQ(s.phases, 2u);
  EXPECT_EQ(s.directions, 2u);
  EXPECT_EQ(s.delay, 100u);
  EXPECT_EQ(s.level, 5u);
  EXPECT_EQ(s.steps, 4.0);
  // The size of one picture, not of the sheet: 8 / 2 phases across and 8 / 2 directions down.
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(s.height, 4);
  ASSERT_EQ(s.pictures.size(), 4u);
  // Picture k + d * phases: phases across the sheet, directions down.
  for (size_t k = 0; k < 4; ++k) {
    // Picture 2 is phase 0 of direction 1, from the left half and therefore red (2); pictures 1
    // and 3 are phase 1 and blue (134).
    EXPECT_EQ(Expanded(s.pictures[k], 4, 4), std::vector<uint8_t>(16, k % 2 == 0 ? 2 : 134)) << k;
  }
  // A sheet 8 pixels wide leaves a remainder of 2 when cut into 3 phases.
  EXPECT_NE(ErrorOf("sprite s = sprite { phases 3 sheet png \"walk.png\" }\nmain { body { } }")
                .find("does not divide into 3 phases across"),
            std::string::npos);
  // The second picture is 5 x 3 after a first of 8 x 8. Column 56 is the second `png`, so the
  // message points at the picture that differs and not at the sprite.
  EXPECT_NE(ErrorOf("sprite s = sprite { phases 2 pictures { png \"walk.png\" png \"small.png\" } }\nmain { body { } }")
                .find("assets.kls:1:56: every picture of a sprite has the size of the first (8 x 8)"),
            std::string::npos);
}

// The data chunk of a WAV file, found independently of the importer.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& wav) {
  // Chunks start after the 12 bytes of "RIFF", file size and "WAVE". Each has a 4-byte name and a
  // 4-byte little-endian size before its contents.
  for (size_t at = 12; at + 8 <= wav.size();) {
    // The top byte is widened to unsigned first; shifted by 24 as an int, a value of 128 or more
    // would reach the sign bit.
    uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) | (static_cast<uint32_t>(wav[at + 7]) << 24);
    if (std::memcmp(wav.data() + at, "data", 4) == 0) {
      return std::vector<uint8_t>(wav.begin() + static_cast<long>(at + 8), wav.begin() + static_cast<long>(at + 8 + size));
    }
    // Chunks are padded to an even length and the padding is not counted in the size: contents of
    // 5 bytes move the position by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // Also reached for an empty input, such as ReadFile gives for a missing file.
  return {};
}

TEST_F(AssetImportTest, WavFilesInTheirOwnFormats) {
  // The -n input is sox's empty source, so synth alone makes the samples.
  Run("sox -n -r 8000 -c 1 -b 16 pcm16.wav synth 0.01 sine 440");
  Run("sox -n -r 11025 -c 2 -b 8 pcm8.wav synth 0.01 sine 440");
  Run("sox -n -r 8000 -c 1 -e ms-adpcm adpcm.wav synth 0.05 sine 440");
  ContainerSections c = Assemble(
      "sound a = wav \"pcm16.wav\"\nsound b = wav \"pcm8.wav\"\nsound d = wav \"adpcm.wav\"\nmain { body { } }");
  ASSERT_EQ(c.sounds.size(), 3u);
  const SoundRecord& a = c.sounds[0];
  EXPECT_EQ(a.rate, 8000u);
  EXPECT_EQ(a.format_tag, 1);
  EXPECT_EQ(a.channels, 1);
  EXPECT_EQ(a.bits, 16);
  EXPECT_EQ(a.data, DataChunk(ReadFile("pcm16.wav")));
  // 0.01 s at 8000 Hz is 80 samples of 2 bytes. This also rules out that two empty vectors passed
  // the comparison above.
  EXPECT_EQ(a.data.size(), 160u);
  const SoundRecord& b = c.sounds[1];
  EXPECT_EQ(b.rate, 11025u);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.bits, 8);
  EXPECT_EQ(b.data, DataChunk(ReadFile("pcm8.wav")));
  // A coded format keeps its WAVEFORMATEX (18 bytes and the extra bytes) before the stream.
  const SoundRecord& d = c.sounds[2];
  EXPECT_EQ(d.format_tag, 2);
  EXPECT_EQ(d.rate, 8000u);
  EXPECT_EQ(d.bits, 4);
  ASSERT_GE(d.data.size(), 18u);
  // The last field of the WAVEFORMATEX, little-endian, counts the bytes that follow it. For MS
  // ADPCM these are 2 for samples per block, 2 for the number of coefficient pairs and 7 pairs of
  // 4 bytes: 32.
  uint16_t extra = static_cast<uint16_t>(d.data[16] | (d.data[17] << 8));
  EXPECT_EQ(extra, 32);
  // The record's data begins with the format tag itself, low byte first: 2, 0.
  EXPECT_EQ(d.data[0], 2);
  EXPECT_EQ(d.data[1], 0);
  std::vector<uint8_t> stream = DataChunk(ReadFile("adpcm.wav"));
  // The stream starts at 18 + 32 = 50. The size must be settled first, because the std::equal
  // below checks no end for its second range.
  ASSERT_EQ(d.data.size(), 18u + extra + stream.size());
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), d.data.begin() + 18 + extra));

  std::ofstream(dir_ / "text.wav") << "hello, this is no sound at all";
  EXPECT_EQ(ErrorOf("sound s = wav \"text.wav\"\nmain { body { } }"),
            "assets.kls:1:11: 'text.wav': not a RIFF WAVE file");
}

// PCM of other sample sizes and files that are no WAVE are decoded at build
// time; floating-point WAVE data is a coded format like the others and kept.
TEST_F(AssetImportTest, OtherSoundFilesAreDecodedToPcm) {
  Run("sox -n -r 8000 -c 1 -b 24 -e signed pcm24.wav synth 0.01 sine 440 && "
      "sox pcm24.wav -t wavpcm pcm24_plain.wav");  // tag 1 rather than the extensible header
  Run("sox -n -r 11025 -c 2 -e float -b 32 float.wav synth 0.01 sine 440");
  Run("sox -n -r 22050 -c 1 -b 16 tone.flac synth 0.01 sine 440");
  Run("sox -n -r 8000 -c 1 -b 8 -e signed tone.aiff synth 0.01 sine 440");
  // The samples sox itself makes of each, without dither.
  Run("sox -D pcm24.wav -b 16 pcm24_16.wav && sox tone.flac tone_16.wav && "
      "sox tone.aiff -e unsigned tone_8.wav");
  // This one is already 8-bit PCM: read through `audio` instead of `wav`, its samples must come
  // out unchanged.
  Run("sox -n -r 11025 -c 2 -b 8 pcm8.wav synth 0.01 sine 440");
  ContainerSections c = Assemble(
      "sound a = wav \"pcm24.wav\"\nsound b = wav \"pcm24_plain.wav\"\nsound c = audio \"tone.flac\"\n"
      "sound d = audio \"tone.aiff\"\nsound e = audio \"pcm8.wav\"\nsound f = audio \"float.wav\"\n"
      "main { body { } }");
  ASSERT_EQ(c.sounds.size(), 6u);
  // One row for each of the sounds a to e, in the order of their declarations; f is not PCM and is
  // checked after the loop.
  const struct {
    uint32_t rate;
    uint8_t channels;
    uint8_t bits;
    const char* reference;
    int tolerance;  // wide samples are scaled a little differently by the two decoders
  } expected[] = {{8000, 1, 16, "pcm24_16.wav", 1}, {8000, 1, 16, "pcm24_16.wav", 1},
                  {22050, 1, 16, "tone_16.wav", 0}, {8000, 1, 8, "tone_8.wav", 0},
                  {11025, 2, 8, "pcm8.wav", 0}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].reference);
    const SoundRecord& s = c.sounds[i];
    EXPECT_EQ(s.format_tag, 1);
    EXPECT_EQ(s.rate, expected[i].rate);
    EXPECT_EQ(s.channels, expected[i].channels);
    EXPECT_EQ(s.bits, expected[i].bits);
    const std::vector<uint8_t> reference = DataChunk(ReadFile(expected[i].reference));
    // Fatal, as the loop below indexes both vectors by the length of the reference.
    ASSERT_EQ(s.data.size(), reference.size());
    for (size_t k = 0; k + 1 < reference.size(); k += s.bits / 8) {
      // 16-bit samples are put together from two bytes and cast to get their sign back. Without
      // the cast, -1 (bytes FF FF) would read as 65535 and be far from 0, although the two differ
      // by 1 and are within the tolerance.
      const int got = s.bits == 8 ? s.data[k] : static_cast<int16_t>(s.data[k] | (s.data[k + 1] << 8));
      const int want = s.bits == 8 ? reference[k] : static_cast<int16_t>(reference[k] | (reference[k + 1] << 8));
      ASSERT_LE(std::abs(got - want), expected[i].tolerance) << "byte " << k;
    }
  }
  // Floating point: the header (tag 3, 18 bytes) and the samples as they were.
  const SoundRecord& f = c.sounds[5];
  EXPECT_EQ(f.format_tag, 3);
  EXPECT_EQ(f.bits, 32);
  const std::vector<uint8_t> samples = DataChunk(ReadFile("float.wav"));
  // The size leaves no room for extra bytes after the 18 of the header, unlike the ADPCM sound.
  ASSERT_EQ(f.data.size(), 18u + samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), f.data.begin() + 18));

  Run("sox -n -r 8000 -c 3 -b 16 three.wav synth 0.01 sine 440");
  EXPECT_EQ(ErrorOf("sound s = wav \"three.wav\"\nmain { body { } }"),
            "assets.kls:1:11: 'three.wav': sounds have 1 or 2 channels (this one has 3)");
  std::ofstream(dir_ / "text.ogg") << "hello, this is no sound at all";
  EXPECT_EQ(ErrorOf("sound s = audio \"text.ogg\"\nmain { body { } }"),
            "assets.kls:1:11: 'text.ogg': not a sound file that can be read (WAVE, AIFF, FLAC, Ogg, MP3, ...)");
  // The wrong keyword is reported, although the file it names is unreadable as a picture and as a
  // sound.
  EXPECT_EQ(ErrorOf("sound s = png \"text.ogg\"\nmain { body { } }"),
            "assets.kls:1:11: expected 'wav' or 'audio', found 'png'");
}

TEST_F(AssetImportTest, MidiFilesAreKeptWhole) {
  // A minimal MIDI file of 26 bytes: a header with format 0, one track and 96 ticks per quarter
  // note, then a track of 4 bytes that holds just the end-of-track event.
  const std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  std::ofstream(dir_ / "tune.mid", std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.size());
  ContainerSections c = Assemble("music m = midi \"tune.mid\"\nmain { body { } }");
  ASSERT_EQ(c.musics.size(), 1u);
  EXPECT_EQ(c.musics[0], midi);
  // sox picks the output format by the file extension, so the file is written as .wav and renamed
  // afterwards.
  Run("sox -n -r 8000 -c 1 -b 16 not_midi.mid.wav synth 0.01 sine 440 && mv not_midi.mid.wav not_midi.mid");
  EXPECT_EQ(ErrorOf("music m = midi \"not_midi.mid\"\nmain { body { } }"),
            "assets.kls:1:11: 'not_midi.mid': not a standard MIDI file (no MThd header)");
}

}  // namespace
}  // namespace kolvo::builder
