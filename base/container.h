#pragma once
// The program container: a read-only block of bytes holding a 16-byte header,
// a directory of 16 sections and the sections' data back to back. The view is
// checked once; after that the accessors read inside it without further tests.
#include <cstdint>

#include "base/little_endian.h"

namespace kolvo {

constexpr uint64_t kMinContainerSize = 500;
constexpr int kSectionCount = 16;
constexpr uint32_t kHeaderSize = 16;
// The header's second field: written by the editor, read by nothing.
constexpr uint32_t kHeaderEditorValue = 2230;
constexpr uint32_t kDirectoryEntrySize = 32;
constexpr uint32_t kDirectoryEnd = kHeaderSize + kSectionCount * kDirectoryEntrySize;  // 528

// Section numbers, in directory order.
enum SectionNumber : int {
  kSectionImport = 0,
  kSectionClass = 1,
  kSectionGlobal = 2,
  kSectionLocal = 3,
  kSectionProgram = 4,
  kSectionStruc = 5,
  kSectionReal = 6,
  kSectionText = 7,
  kSectionBool = 8,
  kSectionPicture = 9,
  kSectionMap = 10,
  kSectionBackground = 11,
  kSectionSprite = 12,
  kSectionSound = 13,
  kSectionMusic = 14,
  kSectionPalette = 15,
};

// The name field of each directory entry: eight characters, padded with spaces.
constexpr const char* kSectionNames[kSectionCount] = {
    "IMPORT  ", "CLASS   ", "GLOBAL  ", "LOCAL   ", "PROGRAM ", "STRUC   ", "REAL    ", "TEXT    ",
    "BOOL    ", "PICTURE ", "MAP     ", "BACKGRND", "SPRITE  ", "SOUND   ", "MUSIC   ", "PALETTE "};

// "KLV\x01": texts plain. "REL\x01": texts scrambled.
constexpr uint8_t kPlainMagic[4] = {0x4B, 0x4C, 0x56, 0x01};
constexpr uint8_t kScrambledMagic[4] = {0x52, 0x45, 0x4C, 0x01};

struct ContainerView {
  const uint8_t* base = nullptr;
  uint64_t size = 0;
  const uint8_t* end = nullptr;
  bool text_scrambled = false;
};

enum class ContainerStatus {
  kValid,
  kMissing,      // no bytes at all
  kTooSmall,     // below 500 bytes
  kBadMagic,     // neither of the two magics
  kOutOfBounds,  // directory, header offset or sections run past the end
};

// Checks the bytes and, when they form a container, fills `view`. Only
// kValid lets start-up go on; every other status ends it with 251.
ContainerStatus CheckContainer(const uint8_t* base, uint64_t size, ContainerView* view);

// Accessors of a checked view; n is 0..15 (other numbers give 0 / null).
uint32_t HeaderOffset(const ContainerView& view);
uint32_t SectionSize(const ContainerView& view, int n);
uint32_t SectionRecordCount(const ContainerView& view, int n);
int32_t SectionParameter(const ContainerView& view, int n, int parameter);
// Offset from the container start: the header offset plus the sizes before n.
uint64_t SectionOffset(const ContainerView& view, int n);
const uint8_t* SectionStart(const ContainerView& view, int n);
const uint8_t* SectionEnd(const ContainerView& view, int n);
// TEXT keeps its number of language blocks in parameter 1.
uint32_t TextLanguageBlockCount(const ContainerView& view);

}  // namespace kolvo
