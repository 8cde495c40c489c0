#include "base/container.h"

#include <cstring>

namespace kolvo {

namespace {

const uint8_t* DirectoryEntry(const ContainerView& view, int n) {
  return view.base + kHeaderSize + static_cast<uint32_t>(n) * kDirectoryEntrySize;
}

bool ValidSection(const ContainerView& view, int n) {
  return view.base != nullptr && n >= 0 && n < kSectionCount;
}

}  // namespace

ContainerStatus CheckContainer(const uint8_t* base, uint64_t size, ContainerView* view) {
  if (base == nullptr) return ContainerStatus::kMissing;
  if (size < kMinContainerSize) return ContainerStatus::kTooSmall;
  bool scrambled;
  if (std::memcmp(base, kPlainMagic, 4) == 0) {
    scrambled = false;
  } else if (std::memcmp(base, kScrambledMagic, 4) == 0) {
    scrambled = true;
  } else {
    return ContainerStatus::kBadMagic;
  }
  // The minimum size does not cover the directory (528 bytes): a container
  // between the two would have it read past its end.
  if (size < kDirectoryEnd) return ContainerStatus::kOutOfBounds;
  // 64-bit sums of 32-bit sizes cannot wrap.
  uint64_t offset = ReadU32(base + 8);
  if (offset > size) return ContainerStatus::kOutOfBounds;
  for (int n = 0; n < kSectionCount; ++n) {
    offset += ReadU32(base + kHeaderSize + static_cast<uint32_t>(n) * kDirectoryEntrySize);
    if (offset > size) return ContainerStatus::kOutOfBounds;
  }
  view->base = base;
  view->size = size;
  view->end = base + size;
  view->text_scrambled = scrambled;
  return ContainerStatus::kValid;
}

uint32_t HeaderOffset(const ContainerView& view) {
  return view.base == nullptr ? 0 : ReadU32(view.base + 8);
}

uint32_t SectionSize(const ContainerView& view, int n) {
  return ValidSection(view, n) ? ReadU32(DirectoryEntry(view, n)) : 0;
}

uint32_t SectionRecordCount(const ContainerView& view, int n) {
  return ValidSection(view, n) ? ReadU32(DirectoryEntry(view, n) + 4) : 0;
}

int32_t SectionParameter(const ContainerView& view, int n, int parameter) {
  if (!ValidSection(view, n) || parameter < 0 || parameter > 3) return 0;
  return ReadI32(DirectoryEntry(view, n) + 16 + 4 * parameter);
}

uint64_t SectionOffset(const ContainerView& view, int n) {
  if (!ValidSection(view, n)) return 0;
  uint64_t offset = HeaderOffset(view);
  for (int i = 0; i < n; ++i) offset += SectionSize(view, i);
  return offset;
}

const uint8_t* SectionStart(const ContainerView& view, int n) {
  if (!ValidSection(view, n)) return nullptr;
  return view.base + SectionOffset(view, n);
}

const uint8_t* SectionEnd(const ContainerView& view, int n) {
  if (!ValidSection(view, n)) return nullptr;
  return SectionStart(view, n) + SectionSize(view, n);
}

uint32_t TextLanguageBlockCount(const ContainerView& view) {
  return static_cast<uint32_t>(SectionParameter(view, kSectionText, 1));
}

}  // namespace kolvo
