/*
 * Writes a sprite as one memory image and reads it back through a series of checks. Saving lays
 * header, palette and compressed pixels into a single buffer and hands it to the stream in one
 * call. Loading checks the header, maps the file's palette to the program's, reads pixel data only
 * as far as the stream delivers it, and rebuilds the sprite last, so each refusal comes before the
 * sprite is touched. Both directions use the same offsets and the same picture order.
 */
#include "values/sprite_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/little_endian.h"
#include "base/memory_manager.h"
#include "values/palette.h"
#include "values/image_codec.h"

namespace kolvo {
namespace {

constexpr char kMagic[4] = {'K', 'S', 'P', 'R'};
// Sides are stored as unsigned 16-bit fields, which hold 32768 without loss.
constexpr int32_t kMaxSide = 32768;
constexpr int kPaletteOffset = kSpriteFileHeaderSize;
constexpr int kDataCountOffset = kPaletteOffset + 4 * kSpriteFilePaletteEntries;  // 936
constexpr int kDataOffset = kDataCountOffset + 4;                                 // 940

// Memory of the memory manager that is freed on every path out.
class Buffer {
 public:
  explicit Buffer(int64_t size) : data_(static_cast<uint8_t*>(memory::Allocate(size))) {}
  ~Buffer() { memory::Free(data_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  uint8_t* get() { return data_; }
  // The block may move, so a pointer taken from get() before a Grow must not be used after it.
  void Grow(int64_t size) { data_ = static_cast<uint8_t*>(memory::Resize(data_, size)); }

 private:
  uint8_t* data_;
};

struct SpriteFileHeader {
  int32_t phases;
  int32_t directions;
  int32_t rest_phases;
  int32_t width;
  int32_t height;
  int32_t delay;
  int32_t level;
  double steps;
  int16_t palette_entries;
  int16_t compression;
};

// Only decodes the fields; nothing here is checked, so HeaderAccepted must pass before a value is
// used as a size or a count.
SpriteFileHeader ParseHeader(const uint8_t* h) {
  SpriteFileHeader header;
  header.phases = static_cast<int32_t>(ReadU32(h + 4));
  header.directions = static_cast<int32_t>(ReadU32(h + 8));
  header.rest_phases = static_cast<int32_t>(ReadU32(h + 12));
  header.width = ReadU16(h + 16);
  header.height = ReadU16(h + 18);
  header.delay = static_cast<int32_t>(ReadU32(h + 20));
  header.level = static_cast<int32_t>(ReadU32(h + 24));
  header.steps = ReadF64(h + 28);
  header.palette_entries = static_cast<int16_t>(ReadU16(h + 36));
  header.compression = static_cast<int16_t>(ReadU16(h + 38));
  return header;
}

// These limits also keep the later size arithmetic within 64 bits: at most 2048 x 1024 pictures of
// 32768 x 32768 pixels make 2^21 x 2^30 = 2^51 bytes.
bool HeaderAccepted(const uint8_t* raw, const SpriteFileHeader& h) {
  if (std::memcmp(raw, kMagic, 4) != 0) return false;
  if (h.phases < 1 || h.phases > 2048) return false;
  if (h.directions < 1 || h.directions > 1024) return false;
  // Both the rest phases and the phases beyond them are limited to 1024, so a sprite with 2048
  // phases passes only with exactly 1024 rest phases.
  if (h.rest_phases < 1 || h.rest_phases > 1024 || h.rest_phases > h.phases ||
      h.phases - h.rest_phases > 1024) {
    return false;
  }
  if (h.width < 1 || h.width > kMaxSide || h.height < 1 || h.height > kMaxSide) return false;
  if (h.delay < 0 || h.delay > 3600000) return false;
  if (!(h.steps >= 0.0 && h.steps <= 1000000.0)) return false;  // NaN fails too
  if (h.palette_entries < 10 || h.palette_entries > 256) return false;
  // The field is signed: 0 and negative values pass, and LoadSprite reads their pixels as
  // uncompressed.
  if (h.compression > 1) return false;
  return true;
}

// Reads up to `limit` bytes into `buffer`, growing it in steps, so that a
// count that promises more than the stream holds costs no more memory than
// the stream has. Returns the bytes read.
int64_t ReadUpTo(ByteStream& in, Buffer& buffer, int64_t limit) {
  constexpr int64_t kChunk = 1 << 20;
  int64_t have = 0;
  // With a limit of 3 MiB the capacity goes 1, 2, 3 MiB, and each step is taken only once the
  // previous one is full.
  int64_t capacity = std::min(limit, kChunk);
  // A limit of 0 still leaves a block of one byte, so the buffer is never resized to nothing.
  buffer.Grow(std::max<int64_t>(capacity, 1));
  while (have < limit) {
    if (have == capacity) {
      capacity = std::min(limit, capacity * 2);
      buffer.Grow(capacity);
    }
    const int64_t got = in.Read(buffer.get() + have, capacity - have);
    // A short read is no end: the loop asks again until the stream gives nothing or reports an
    // error.
    if (got <= 0) break;
    have += got;
  }
  return have;
}

}  // namespace

bool SaveSprite(const SpriteValue& sprite, ByteStream& out) {
  const PictureValue& first = sprite.PictureAt(0);
  const int32_t width = first.width();
  const int32_t height = first.height();
  if (width > kMaxSide || height > kMaxSide) return false;
  // The product is formed in 64 bits, because 32768 x 32768 for several pictures exceeds 32.
  const int64_t picture_size = int64_t{width} * height;
  const int64_t total = picture_size * sprite.picture_count();
  // The data's byte count is a signed 32-bit field.
  if (CompressBound(total) > INT32_MAX) return false;

  // Sized for the worst case of the compressor, so that Compress can write straight behind the
  // header and palette.
  Buffer file(kDataOffset + CompressBound(total));
  uint8_t* f = file.get();
  std::memcpy(f, kMagic, 4);
  WriteU32(f + 4, static_cast<uint32_t>(sprite.phases()));
  WriteU32(f + 8, static_cast<uint32_t>(sprite.directions()));
  WriteU32(f + 12, static_cast<uint32_t>(sprite.rest_phases()));
  WriteU16(f + 16, static_cast<uint16_t>(width));
  WriteU16(f + 18, static_cast<uint16_t>(height));
  WriteU32(f + 20, static_cast<uint32_t>(sprite.delay()));
  WriteU32(f + 24, static_cast<uint32_t>(sprite.level()));
  WriteF64(f + 28, sprite.steps());
  WriteU16(f + 36, kSpriteFilePaletteEntries);
  // Marks the pixels as compressed; LoadSprite tests for exactly this value.
  WriteU16(f + 38, 1);
  for (int i = 0; i < kSpriteFilePaletteEntries; ++i) {
    uint8_t* entry = f + kPaletteOffset + 4 * i;
    entry[0] = StdPalette.colours[i].blue;
    entry[1] = StdPalette.colours[i].green;
    entry[2] = StdPalette.colours[i].red;
    entry[3] = 0;
  }

  Buffer pixels(total);
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    const PictureValue& picture = sprite.PictureAt(i);
    uint8_t* to = pixels.get() + i * picture_size;
    const uint8_t* from = picture.Pixels();
    if (picture.width() == width && picture.height() == height) {
      std::memcpy(to, from, static_cast<size_t>(picture_size));
      continue;
    }
    // Another size: the common area, both aligned at the first stored pixel.
    std::memset(to, 0, static_cast<size_t>(picture_size));
    // If the first picture is 4 x 3 and this one 6 x 2, four bytes of rows 0 and 1 are copied. The
    // source advances by 6 and the target by 4 per row, so each side needs its own width.
    const int32_t common_w = std::min(width, picture.width());
    const int32_t common_h = std::min(height, picture.height());
    for (int32_t row = 0; row < common_h; ++row) {
      std::memcpy(to + int64_t{row} * width, from + int64_t{row} * picture.width(),
                  static_cast<size_t>(common_w));
    }
  }
  // The width given here has to be the one LoadSprite passes to Expand, which takes it from the
  // header.
  const int64_t compressed = Compress(f + kDataOffset, pixels.get(), total, width);
  // The count is known only after compression, so this field is filled in last.
  WriteU32(f + kDataCountOffset, static_cast<uint32_t>(compressed));
  const int64_t size = kDataOffset + compressed;
  return out.Write(f, size) == size;
}

bool LoadSprite(SpriteValue& sprite, ByteStream& in) {
  const int64_t start = in.Position();
  // Every refusal goes through here, so the caller can try another format from the same position.
  auto refuse = [&] {
    in.Seek(start);
    return false;
  };

  uint8_t raw[kSpriteFileHeaderSize];
  if (in.Read(raw, kSpriteFileHeaderSize) != kSpriteFileHeaderSize) return refuse();
  const SpriteFileHeader header = ParseHeader(raw);
  if (!HeaderAccepted(raw, header)) return refuse();

  const int entries = header.palette_entries;
  RgbQuad palette[256];
  if (in.Read(palette, 4 * entries) != 4 * entries) return refuse();
  // Transparent and shadow survive whatever colours the file gave them.
  palette[0] = StdPalette.colours[0];
  // Entry 1 is replaced only when the file has at least 224 colours; in a shorter palette it keeps
  // the file's colour.
  if (entries >= kSpriteFilePaletteEntries) palette[1] = StdPalette.colours[1];
  TranslateColorTable(palette, entries);
  uint8_t translation[256];
  // A private copy, so the pictures below are all translated by one table even if the shared one
  // is written again.
  std::memcpy(translation, ImportTranslationTable, sizeof translation);

  const int64_t picture_size = int64_t{header.width} * header.height;
  const int64_t total = picture_size * header.phases * header.directions;
  const bool compressed = header.compression == 1;

  int64_t data_limit = total;
  if (compressed) {
    uint8_t count[4];
    const int64_t got = in.Read(count, 4);
    // A count field that is cut off or negative gives a limit of 0, so no pixel data is read.
    data_limit = got == 4 ? std::max<int32_t>(static_cast<int32_t>(ReadU32(count)), 0) : 0;
  }
  Buffer data(1);
  const int64_t have = ReadUpTo(in, data, data_limit);
  // A file announcing far more pixels than its bytes could carry is not a
  // sprite file: refuse it before allocating for the announced size.
  if (!StreamCanFill(total, static_cast<uint64_t>(have))) return refuse();

  Buffer pixels(total);
  // Pixels that the data does not reach stay 0, the transparent index.
  std::memset(pixels.get(), 0, static_cast<size_t>(total));
  if (compressed) {
    Expand(pixels.get(), total, data.get(), have, header.width);
  } else {
    // Uncompressed data was read with the limit set to total, so it cannot run past the pixel
    // buffer.
    std::memcpy(pixels.get(), data.get(), static_cast<size_t>(have));
  }

  // The fresh body belongs to this handle alone, which MutableBody and MutablePictureAt rely on,
  // as neither makes the sprite unique.
  sprite.Recreate(header.phases, header.directions);
  SpriteBody& body = sprite.MutableBody();
  body.rest_phases = header.rest_phases;
  body.delay = header.delay;
  body.level = header.level;
  body.steps = header.steps;
  for (int64_t i = 0; i < sprite.picture_count(); ++i) {
    sprite.MutablePictureAt(i).FromTranslatedBytes(header.width, header.height,
                                                   pixels.get() + i * picture_size, translation);
  }
  return true;
}

}  // namespace kolvo
