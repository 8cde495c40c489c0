/*
 * Lays out the builder's records as the bytes of a container. Each section is first written to its
 * own buffer, because the directory in front needs every size and count. WriteContainer then emits
 * header, directory and buffers in section order. The Write functions for single records fix the
 * field order, which has to match what the runtime and the container dump read. Records that
 * contradict themselves, or a container past the 32-bit range, throw and give no bytes.
 */
#include <cstring>
#include <stdexcept>

#include "base/text_scrambling.h"
#include "values/palette.h"
#include "tools/builder/container_format.h"

namespace kolvo::builder {
namespace {

// Appends numbers in little-endian order whatever the host's own order is, by shifting out the low
// byte first: U32(0x12345678) adds 78 56 34 12. It holds a reference, so the vector must outlive
// it.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    uint64_t bits;
    // Copies the bit pattern; a cast would convert the value to a whole number.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // A length-prefixed stream: u32 n, then n bytes.
  void Counted(const std::vector<uint8_t>& bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    Bytes(bytes.data(), bytes.size());
  }

 private:
  std::vector<uint8_t>& out_;
};

struct SectionData {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  int32_t params[4] = {0, 0, 0, 0};
};

// One record of `records` after another; the section counts them.
template <class Record, class WriteRecord>
void WriteRecords(const std::vector<Record>& records, WriteRecord write_record, SectionData& section) {
  ByteWriter w(section.bytes);
  for (const Record& record : records) write_record(w, record);
  section.count = static_cast<uint32_t>(records.size());
}

void WriteImportName(ByteWriter& w, const std::string& name) {
  // The length is stored in one byte: 255 still fits, while 256 would be written as 0 and shift
  // every name after it.
  if (name.size() > 255) throw std::invalid_argument("element name longer than 255 bytes: " + name);
  w.U8(static_cast<uint8_t>(name.size()));
  w.Bytes(name.data(), name.size());
}

// Eight fields of four bytes make 32 bytes per item. Trees are read in steps of kProgramItemSize,
// so a new field here needs the same change there.
void WriteItem(ByteWriter& w, const ProgramItem& item) {
  w.U32(item.flags);
  w.I32(item.ref_section);
  w.I32(item.ref_index);
  w.I32(item.data_section);
  w.I32(item.data_index);
  w.I32(item.icon_index);
  w.I32(item.name_index);
  w.I32(item.func_code);
}

void WriteReal(ByteWriter& w, double value) { w.F64(value); }

// Icons and music: the stream with its byte count.
void WriteCounted(ByteWriter& w, const std::vector<uint8_t>& bytes) { w.Counted(bytes); }

void WriteMap(ByteWriter& w, const MapRecord& map) {
  // The reader derives the number of cells from width and height, so a mismatch would shift all
  // later maps. A 3 x 2 map needs 6 cells and takes 8 + 48 = 56 bytes.
  if (map.cells.size() != static_cast<size_t>(map.width) * map.height) {
    throw std::invalid_argument("map cell count does not match its size");
  }
  w.U32(map.width);
  w.U32(map.height);
  for (const MapRecord::Cell& cell : map.cells) {
    w.U32(cell.icon);
    w.U32(cell.parameter);
  }
}

void WritePicture(ByteWriter& w, const PictureRecord& picture) {
  w.U32(picture.width);
  w.U32(picture.height);
  w.Counted(picture.stream);
}

void WriteSprite(ByteWriter& w, const SpriteRecord& sprite) {
  // No picture count is stored; readers multiply phases by directions to know how many streams
  // follow.
  if (sprite.pictures.size() != static_cast<size_t>(sprite.phases) * sprite.directions) {
    throw std::invalid_argument("sprite picture count does not match phases x directions");
  }
  w.U32(sprite.phases);
  w.U32(sprite.directions);
  w.U32(sprite.rest_phases);
  w.U16(sprite.width);
  w.U16(sprite.height);
  w.U32(sprite.delay);
  w.U32(sprite.level);
  w.F64(sprite.steps);
  for (const auto& picture : sprite.pictures) w.Counted(picture);
}

// The byte count stands first, apart from the data, with the other header fields in between, so
// Counted does not fit here.
void WriteSound(ByteWriter& w, const SoundRecord& sound) {
  w.U32(static_cast<uint32_t>(sound.data.size()));
  w.U32(sound.rate);
  w.U16(sound.format_tag);
  w.U8(sound.channels);
  w.U8(sound.bits);
  w.Bytes(sound.data.data(), sound.data.size());
}

// Every block holds the same number of texts, scrambled in a scrambled
// container; parameter 1 counts the blocks.
void WriteTextBlocks(const ContainerSections& c, SectionData& text) {
  ByteWriter w(text.bytes);
  size_t count = c.text_blocks.empty() ? 0 : c.text_blocks[0].texts.size();
  for (const TextBlock& block : c.text_blocks) {
    if (block.texts.size() != count) throw std::invalid_argument("language blocks differ in their text count");
    w.U32(block.language_id);
    w.U32(block.code_page);
    for (const std::string& t : block.texts) {
      w.U32(static_cast<uint32_t>(t.size()));
      // The texts are const and scrambling works in place, hence the copy. The length is the same
      // before and after.
      std::vector<uint8_t> bytes(t.begin(), t.end());
      if (c.scrambled) ScrambleText(bytes.data(), bytes.size());
      w.Bytes(bytes.data(), bytes.size());
    }
  }
  // The count is per block: two blocks of 50 texts give 50, with 2 in parameter 1. Without blocks
  // both are 0.
  text.count = static_cast<uint32_t>(count);
  text.params[0] = 1;
  text.params[1] = static_cast<int32_t>(c.text_blocks.size());
}

void WritePalette(SectionData& palette) {
  BuildStdPalette();
  ByteWriter w(palette.bytes);
  for (int i = 0; i < kPaletteColours; ++i) {
    const RgbQuad& q = StdPalette.colours[i];
    w.U8(q.blue);
    w.U8(q.green);
    w.U8(q.red);
    // The fourth byte is written as 0; the dump reports any other value as a difference from the
    // standard palette.
    w.U8(0);
  }
  palette.count = kPaletteColours;
}

}  // namespace

std::vector<uint8_t> WriteContainer(const ContainerSections& c) {
  SectionData s[kSectionCount];
  WriteRecords(c.imports, WriteImportName, s[kSectionImport]);
  WriteRecords(c.global, WriteItem, s[kSectionGlobal]);
  WriteRecords(c.local, WriteItem, s[kSectionLocal]);
  WriteRecords(c.program, WriteItem, s[kSectionProgram]);
  WriteRecords(c.reals, WriteReal, s[kSectionReal]);
  WriteTextBlocks(c, s[kSectionText]);
  // Each logical value is already one byte, so the list is the section as it stands.
  s[kSectionBool].bytes = c.bools;
  s[kSectionBool].count = static_cast<uint32_t>(c.bools.size());
  WriteRecords(c.icons, WriteCounted, s[kSectionPicture]);
  WriteRecords(c.maps, WriteMap, s[kSectionMap]);
  WriteRecords(c.pictures, WritePicture, s[kSectionBackground]);
  WriteRecords(c.sprites, WriteSprite, s[kSectionSprite]);
  WriteRecords(c.sounds, WriteSound, s[kSectionSound]);
  WriteRecords(c.musics, WriteCounted, s[kSectionMusic]);
  WritePalette(s[kSectionPalette]);
  // The three image sections carry a 1 in parameter 0.
  s[kSectionPicture].params[0] = 1;
  s[kSectionBackground].params[0] = 1;
  s[kSectionSprite].params[0] = 1;

  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.Bytes(c.scrambled ? kScrambledMagic : kPlainMagic, 4);
  w.U32(kHeaderEditorValue);
  // The first section begins right behind the directory. This is the only offset stored; the
  // others follow from the sizes.
  w.U32(kDirectoryEnd);
  w.U32(kSectionCount);
  uint64_t total = kDirectoryEnd;
  for (int n = 0; n < kSectionCount; ++n) {
    w.U32(static_cast<uint32_t>(s[n].bytes.size()));
    w.U32(s[n].count);
    w.Bytes(kSectionNames[n], 8);
    for (int32_t p : s[n].params) w.I32(p);
    total += s[n].bytes.size();
  }
  // Sizes and counts were cut to 32 bits above. Every counted byte is also in `total`, summed in
  // 64 bits, so a value that lost bits always leads to this exception before the bytes are
  // returned.
  if (total > UINT32_MAX) throw std::length_error("the container would be larger than 4 GB");
  // Must keep the order of the directory, since readers find a section by adding up the sizes
  // before it.
  for (int n = 0; n < kSectionCount; ++n) w.Bytes(s[n].bytes.data(), s[n].bytes.size());
  return out;
}

}  // namespace kolvo::builder
