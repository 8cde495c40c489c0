#pragma once
// The container as the builder assembles it: one list of records per section,
// before they are laid out as bytes. The byte layout (header, directory,
// section numbers) is the runtime's, from core/container.h.
#include <cstdint>
#include <string>
#include <vector>

#include "base/container.h"
#include "base/little_endian.h"
#include "base/program_item.h"

namespace kolvo::builder {

// The tree records are the runtime's (base/program_item.h); the builder
// counts their bytes unsigned.
constexpr uint32_t kProgramItemSize = kProgramItemBytes;

struct TextBlock {
  uint32_t language_id = 9;
  uint32_t code_page = 1252;
  std::vector<std::string> texts;  // 8-bit in the code page, plain
};

struct MapRecord {
  uint32_t width = 1;
  uint32_t height = 1;
  struct Cell {
    uint32_t icon;
    uint32_t parameter;
  };
  std::vector<Cell> cells;  // row 0 (the bottom row) first
};

struct PictureRecord {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> stream;  // compressed, without its byte count
};

struct SpriteRecord {
  uint32_t phases = 1;
  uint32_t directions = 1;
  uint32_t rest_phases = 1;
  uint16_t width = 32;
  uint16_t height = 32;
  uint32_t delay = 55;
  uint32_t level = 1000;
  double steps = 8.0;
  std::vector<std::vector<uint8_t>> pictures;  // compressed streams, phase + direction * phases
};

struct SoundRecord {
  uint32_t rate = 22050;
  uint16_t format_tag = 1;
  uint8_t channels = 1;
  uint8_t bits = 16;
  std::vector<uint8_t> data;  // samples, or the WAVEFORMATEX and the coded stream
};

struct ContainerSections {
  bool scrambled = false;
  std::vector<std::string> imports;
  std::vector<ProgramItem> global, local, program;
  std::vector<double> reals;
  std::vector<TextBlock> text_blocks;  // every block holds the same number of texts
  std::vector<uint8_t> bools;
  std::vector<std::vector<uint8_t>> icons;  // compressed 32 x 32 streams
  std::vector<MapRecord> maps;
  std::vector<PictureRecord> pictures;
  std::vector<SpriteRecord> sprites;
  std::vector<SoundRecord> sounds;
  std::vector<std::vector<uint8_t>> musics;  // standard MIDI files
};

// The container bytes: header, directory, then the sections in order. The
// PALETTE section is the 224 StdPalette entries.
std::vector<uint8_t> WriteContainer(const ContainerSections& sections);

}  // namespace kolvo::builder
