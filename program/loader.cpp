#include "program/loader.h"

#include <algorithm>
#include <cstring>

#include "program/compiler.h"
#include "base/little_endian.h"
#include "base/text_scrambling.h"
#include "values/image_codec.h"
#include "values/program_stacks.h"

namespace kolvo {

LoaderState Loader;

namespace {

constexpr int32_t kDefaultMapWidth = 15;
constexpr int32_t kDefaultMapHeight = 10;
constexpr int32_t kMinimumSprites = 2;
constexpr uint32_t kSpriteHeaderSize = 32;
constexpr uint32_t kSoundHeaderSize = 12;
constexpr uint32_t kFormatExtraOffset = 16;  // extra-bytes count inside a format header

// A section's records as a run of bytes that is only ever read inside it.
struct SectionReader {
  const uint8_t* position;
  const uint8_t* end;
  uint32_t count;

  SectionReader(const ContainerView& view, int section)
      : position(SectionStart(view, section)),
        end(SectionEnd(view, section)),
        count(SectionRecordCount(view, section)) {
    if (position == nullptr || end == nullptr || end < position) position = end = nullptr;
  }

  uint64_t Remaining() const { return static_cast<uint64_t>(end - position); }
  bool Has(uint64_t bytes) const { return Remaining() >= bytes; }
  // The records of `minimum` bytes each that the count promises and the section can hold.
  uint32_t Fitting(uint64_t minimum) const {
    return static_cast<uint32_t>(std::min<uint64_t>(count, Remaining() / minimum));
  }
};

// The stored form of a compressed image (32-bit byte count, then the
// stream), when it lies inside the section: its total size, else 0.
uint64_t StoredImageSize(const SectionReader& reader, const uint8_t* at) {
  const uint64_t remaining = static_cast<uint64_t>(reader.end - at);
  if (remaining < 4) return 0;
  const uint64_t total = 4 + uint64_t{ReadU32(at)};
  return total <= remaining ? total : 0;
}

// A stored image (at `at`, its size known to lie inside the section) that
// promises more pixels than its stream could ever give is damaged like one
// that runs past its section: it would only demand memory it cannot fill.
bool StoredImageFits(const uint8_t* at, int64_t pixels) {
  return StreamCanFill(pixels, ReadU32(at));
}

// Pixels of an image whose sides are stored as signed fields, each at least 1.
int64_t PixelsOf(int32_t width, int32_t height) {
  return int64_t{std::max(width, 1)} * int64_t{std::max(height, 1)};
}

// An int32 field that the editor writes as u32: values above INT32_MAX are
// negative here, as they are to every consumer of the body.
int32_t AsSigned(uint32_t value) { return static_cast<int32_t>(value); }

void LoadNumbers(const ContainerView& view) {
  SectionReader reader(view, kSectionReal);
  const uint32_t count = reader.Fitting(8);
  for (uint32_t i = 0; i < count; ++i) Stacks.numbers.PushValue(ReadF64(reader.position + 8 * i));
}

// Registers the first text of every language block in the table; a block
// whose language is not in the table is skipped, a later block of the same
// language wins.
void FindLanguageBlocks(const ContainerView& view, const SectionReader& reader,
                        uint32_t text_count) {
  const uint32_t blocks = TextLanguageBlockCount(view);
  const uint8_t* p = reader.position;
  for (uint32_t b = 0; b < blocks; ++b) {
    if (static_cast<uint64_t>(reader.end - p) < 8) return;
    const int index = FindLanguageIndex(ReadU32(p));
    p += 8;
    if (index >= 0) LanguageTable[index].texts = p;
    for (uint32_t t = 0; t < text_count; ++t) {
      const uint64_t remaining = static_cast<uint64_t>(reader.end - p);
      if (remaining < 4 || remaining - 4 < ReadU32(p)) return;
      p += 4 + ReadU32(p);
    }
  }
}

void LoadTexts(const ContainerView& view) {
  SectionReader reader(view, kSectionText);
  for (LanguageEntry& entry : LanguageTable) entry.texts = nullptr;
  // Every text takes at least its 4-byte length in a block.
  const uint32_t count = std::min<uint32_t>(reader.Fitting(4), INT32_MAX);
  Loader.text_count = static_cast<int32_t>(count);
  Loader.text_end = reader.end;
  FindLanguageBlocks(view, reader, count);
  ResetTextCursors();
  for (uint32_t t = 0; t < count; ++t) Stacks.texts.PushValue(LoadText());
}

void LoadBools(const ContainerView& view) {
  SectionReader reader(view, kSectionBool);
  const uint32_t count = reader.Fitting(1);
  for (uint32_t i = 0; i < count; ++i) {
    Stacks.bools.PushValue(static_cast<uint8_t>(reader.position[i] != 0 ? 1 : 0));
  }
}

void LoadIcons(const ContainerView& view) {
  SectionReader reader(view, kSectionPicture);
  for (uint32_t i = 0; i < reader.count; ++i) {
    const uint64_t size = StoredImageSize(reader, reader.position);
    if (size == 0 || !StoredImageFits(reader.position, kIconPixels)) break;
    Stacks.icons.PushValue(IconValue::NewStaticCompressedBody(reader.position));
    reader.position += size;
  }
  if (Stacks.icons.length() == 0) Stacks.icons.PushNew();
}

void LoadMaps(const ContainerView& view) {
  SectionReader reader(view, kSectionMap);
  for (uint32_t i = 0; i < reader.count; ++i) {
    if (!reader.Has(8)) break;
    // The map's sides (at least 1 each) decide how many cells are read.
    const int32_t width = std::max(AsSigned(ReadU32(reader.position)), 1);
    const int32_t height = std::max(AsSigned(ReadU32(reader.position + 4)), 1);
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    if ((reader.Remaining() - 8) / 8 < cells) break;
    const uint8_t* cell = reader.position + 8;
    MapValue map(width, height);
    MapCell* out = map.body()->cells();
    for (uint64_t c = 0; c < cells; ++c, cell += 8) {
      out[c].icon = Stacks.icons.Get(AsSigned(ReadU32(cell)));
      out[c].parameter = AsSigned(ReadU32(cell + 4));
    }
    Stacks.maps.PushValue(map);
    reader.position = cell;
  }
  if (Stacks.maps.length() == 0) Stacks.maps.PushNew(kDefaultMapWidth, kDefaultMapHeight);
}

void LoadPictures(const ContainerView& view) {
  SectionReader reader(view, kSectionBackground);
  for (uint32_t i = 0; i < reader.count; ++i) {
    if (!reader.Has(12)) break;
    const uint8_t* stored = reader.position + 8;
    const uint64_t size = StoredImageSize(reader, stored);
    const int32_t width = AsSigned(ReadU32(reader.position));
    const int32_t height = AsSigned(ReadU32(reader.position + 4));
    if (size == 0 || !StoredImageFits(stored, PixelsOf(width, height))) break;
    Stacks.pictures.PushValue(PictureValue::NewStaticCompressedBody(width, height, stored));
    reader.position = stored + size;
  }
}

// The end of a sprite record whose header is at `header` and which holds
// `pictures` stored images of `pixels` each, or null when the record does
// not fit or one of its images is damaged.
const uint8_t* SpriteRecordEnd(const SectionReader& reader, const uint8_t* header,
                               uint64_t pictures, int64_t pixels) {
  const uint8_t* p = header + kSpriteHeaderSize;
  if (static_cast<uint64_t>(reader.end - p) / 4 < pictures) return nullptr;
  for (uint64_t k = 0; k < pictures; ++k) {
    const uint64_t size = StoredImageSize(reader, p);
    if (size == 0 || !StoredImageFits(p, pixels)) return nullptr;
    p += size;
  }
  return p;
}

void LoadSprites(const ContainerView& view) {
  SectionReader reader(view, kSectionSprite);
  for (uint32_t i = 0; i < reader.count; ++i) {
    if (!reader.Has(kSpriteHeaderSize)) break;
    const uint8_t* header = reader.position;
    // The body's counts (at least 1 each) decide how many pictures are read.
    const int32_t phases = std::max(AsSigned(ReadU32(header)), 1);
    const int32_t directions = std::max(AsSigned(ReadU32(header + 4)), 1);
    const int32_t width = ReadU16(header + 12);
    const int32_t height = ReadU16(header + 14);
    const uint8_t* end = SpriteRecordEnd(reader, header, uint64_t(phases) * uint64_t(directions),
                                         PixelsOf(width, height));
    if (end == nullptr) break;
    SpriteValue sprite(phases, directions);
    SpriteBody& body = sprite.MutableBody();
    body.rest_phases = static_cast<int32_t>(std::min<uint32_t>(ReadU32(header + 8), phases));
    body.delay = AsSigned(ReadU32(header + 16));
    body.level = AsSigned(ReadU32(header + 20));
    body.steps = ReadF64(header + 24);
    const uint8_t* stored = header + kSpriteHeaderSize;
    for (int64_t k = 0; k < body.picture_count(); ++k) {
      sprite.MutablePictureAt(k).Attach(
          PictureValue::NewStaticCompressedBody(width, height, stored));
      stored += 4 + ReadU32(stored);
    }
    Stacks.sprites.PushValue(SpriteEntry(sprite));
    reader.position = end;
  }
  while (Stacks.sprites.length() < kMinimumSprites) Stacks.sprites.PushNew();
}

void LoadSounds(const ContainerView& view) {
  SectionReader reader(view, kSectionSound);
  for (uint32_t i = 0; i < reader.count; ++i) {
    if (!reader.Has(kSoundHeaderSize)) break;
    const uint8_t* record = reader.position;
    const uint32_t size = ReadU32(record);
    if (size > INT32_MAX || reader.Remaining() - kSoundHeaderSize < size) break;
    const int32_t format_tag = ReadU16(record + 8);
    const uint8_t* data = record + kSoundHeaderSize;
    // The format header lies inside the data: a count that claims more than
    // the data holds is cut to the data, so no reader of the header passes it.
    int32_t header_size = 0;
    if (format_tag != kSoundFormatPcm) {
      header_size = size >= kFormatExtraOffset + 2
                        ? kSoundFormatHeaderBase + ReadU16(data + kFormatExtraOffset)
                        : static_cast<int32_t>(size);
      header_size = std::min(header_size, static_cast<int32_t>(size));
    }
    Stacks.sounds.PushValue(SoundValue::NewStaticBody(
        static_cast<int32_t>(size), AsSigned(ReadU32(record + 4)), format_tag, record[10],
        record[11], header_size, data));
    reader.position = data + size;
  }
}

void LoadMusic(const ContainerView& view) {
  SectionReader reader(view, kSectionMusic);
  for (uint32_t i = 0; i < reader.count; ++i) {
    if (!reader.Has(4)) break;
    const uint32_t size = ReadU32(reader.position);
    if (size > INT32_MAX || reader.Remaining() - 4 < size) break;
    Stacks.musics.PushValue(
        MusicValue::NewStaticBody(static_cast<int32_t>(size), reader.position + 4));
    reader.position += 4 + size;
  }
}

// The entry at a cursor, or null when the cursor is unset or its entry
// does not lie inside the section.
const uint8_t* CursorEntry(int index) {
  const uint8_t* p = Loader.cursors[index];
  if (p == nullptr || Loader.text_end == nullptr) return nullptr;
  const uint64_t remaining = static_cast<uint64_t>(Loader.text_end - p);
  if (remaining < 4) return nullptr;
  const uint32_t length = ReadU32(p);
  if (remaining - 4 < length || length > uint32_t{kMaxTextLength}) return nullptr;
  return p;
}

bool HasText(int index) {
  const uint8_t* entry = CursorEntry(index);
  return entry != nullptr && ReadU32(entry) != 0;
}

int PickTextLanguage() {
  if (HasText(Language.current_index)) return Language.current_index;
  if (HasText(Language.fallback_index)) return Language.fallback_index;
  if (HasText(kEnglishIndex)) return kEnglishIndex;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (HasText(i)) return i;
  }
  return -1;
}

}  // namespace

void ResetTextCursors() {
  for (int i = 0; i < kLanguageCount; ++i) Loader.cursors[i] = LanguageTable[i].texts;
  Loader.text_serial = 0;
}

TextValue LoadText() {
  const int picked = PickTextLanguage();
  const uint8_t* entry = picked >= 0 ? CursorEntry(picked) : nullptr;
  const int32_t length = entry != nullptr ? static_cast<int32_t>(ReadU32(entry)) : 0;
  // Even a text with no translation gets a body of its own: the serial in
  // its cache word must not land on the shared empty text.
  TextValue text(NewTextBody(length));
  uint8_t* bytes = TextBytes(text.body());
  if (length > 0) {
    std::memcpy(bytes, entry + 4, static_cast<size_t>(length));
    if (Loader.container.text_scrambled) ScrambleText(bytes, static_cast<size_t>(length));
  }
  text.body()->cache = Loader.text_serial++;
  for (int i = 0; i < kLanguageCount; ++i) {
    const uint8_t* current = CursorEntry(i);
    // A cursor whose entry runs past the section has nothing more to give.
    Loader.cursors[i] = current != nullptr ? current + 4 + ReadU32(current) : nullptr;
  }
  return text;
}

void LoadProgram(const ContainerView& container) {
  Loader = LoaderState{};
  Loader.container = container;
  Loader.startup_language_index = Language.current_index;
  Language.startup_index = Language.current_index;
  LoadNumbers(container);
  LoadTexts(container);
  LoadBools(container);
  LoadIcons(container);
  LoadMaps(container);
  LoadPictures(container);
  LoadSprites(container);
  LoadSounds(container);
  LoadMusic(container);
  const GlobalTextListRange lists = RunDefinitionPasses(container);
  Loader.global_list_texts_begin = lists.begin;
  Loader.global_list_texts_end = lists.end;
}

}  // namespace kolvo
