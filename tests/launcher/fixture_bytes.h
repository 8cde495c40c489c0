#pragma once
// Byte builders for container and executable fixtures, shared by the unit
// tests and the launcher's fixture writer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/container.h"

namespace kolvo::fixtures {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, 0);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void AppendU32(Bytes& b, uint32_t v) { PutU32(b, b.size(), v); }

struct Section {
  uint32_t size = 0;
  uint32_t count = 0;
  std::array<int32_t, 4> parameters{};
  Bytes data;  // written after the directory; may differ from `size` on purpose
};

struct ContainerSpec {
  std::array<uint8_t, 4> magic{'K', 'L', 'V', 0x01};
  uint32_t editor_value = 2230;
  uint32_t header_offset = 528;
  uint32_t directory_count = 16;
  std::array<Section, 16> sections;
};

inline Bytes BuildContainer(const ContainerSpec& spec) {
  Bytes b(16 + 16 * 32, 0);
  std::memcpy(b.data(), spec.magic.data(), 4);
  PutU32(b, 4, spec.editor_value);
  PutU32(b, 8, spec.header_offset);
  PutU32(b, 12, spec.directory_count);
  for (size_t n = 0; n < 16; ++n) {
    const size_t entry = 16 + n * 32;
    PutU32(b, entry, spec.sections[n].size);
    PutU32(b, entry + 4, spec.sections[n].count);
    std::memcpy(b.data() + entry + 8, kSectionNames[n], 8);
    for (size_t p = 0; p < 4; ++p) {
      PutU32(b, entry + 16 + 4 * p, static_cast<uint32_t>(spec.sections[n].parameters[p]));
    }
  }
  for (const Section& section : spec.sections) {
    b.insert(b.end(), section.data.begin(), section.data.end());
  }
  return b;
}

// One 32-byte tree record.
inline Bytes ProgramItem(uint32_t flags, int32_t ref_section, int32_t ref_index,
                         int32_t data_section, int32_t data_index, int32_t icon_index,
                         int32_t name_index, int32_t func_code) {
  Bytes b;
  for (int32_t v : {static_cast<int32_t>(flags), ref_section, ref_index, data_section, data_index,
                    icon_index, name_index, func_code}) {
    AppendU32(b, static_cast<uint32_t>(v));
  }
  return b;
}

inline void SetSection(ContainerSpec& spec, int n, uint32_t count, Bytes data) {
  spec.sections[n].size = static_cast<uint32_t>(data.size());
  spec.sections[n].count = count;
  spec.sections[n].data = std::move(data);
}

// The smallest program: the main function (LOCAL record 0) with an empty body
// (PROGRAM record 0); every other section empty, TEXT with no language block.
inline ContainerSpec MinimalProgramSpec() {
  ContainerSpec spec;
  SetSection(spec, 3, 1, ProgramItem(0, 0, 1, 4, 0, -1, -1, 47));
  SetSection(spec, 4, 1, ProgramItem(0, 0, 1, -1, -1, -1, -1, 47));
  spec.sections[7].parameters = {1, 0, 0, 0};
  return spec;
}

inline Bytes MinimalContainer() { return BuildContainer(MinimalProgramSpec()); }

// A Windows executable as far as its headers go: DOS stub pointer, "PE\0\0",
// a COFF header, an empty optional header of `optional_size` bytes and a
// section table with ".text" and ".klvprg"; the container is the raw data of
// the second section, padded to 512 bytes.
struct WindowsSpec {
  uint32_t pe_offset = 0x80;
  uint16_t optional_size = 0xE0;
  uint32_t virtual_size = 0xFFFFFFFF;  // all ones: the container's length
  uint32_t raw_size = 0xFFFFFFFF;      // all ones: the padded length
  uint32_t raw_pointer = 0xFFFFFFFF;   // all ones: where the data is written
  const char* section_name = ".klvprg";
};

inline Bytes BuildWindowsExecutable(const Bytes& container, const WindowsSpec& spec) {
  Bytes b(0x400, 0);
  b[0] = 'M';
  b[1] = 'Z';
  PutU32(b, 0x3C, spec.pe_offset);
  const size_t pe = spec.pe_offset;
  if (b.size() < pe + 24 + spec.optional_size + 80) b.resize(pe + 24 + spec.optional_size + 80, 0);
  std::memcpy(b.data() + pe, "PE\0\0", 4);
  PutU16(b, pe + 4, 0x014C);  // i386
  PutU16(b, pe + 6, 2);
  PutU16(b, pe + 20, spec.optional_size);
  PutU16(b, pe + 22, 0x010F);
  const size_t table = pe + 24 + spec.optional_size;
  std::memcpy(b.data() + table, ".text\0\0\0", 8);
  PutU32(b, table + 8, 0x200);
  PutU32(b, table + 12, 0x1000);
  PutU32(b, table + 16, 0x200);
  PutU32(b, table + 20, 0x400);
  const size_t klv = table + 40;
  // Eight bytes, NUL-padded, not necessarily terminated.
  const size_t name_length = std::min<size_t>(std::strlen(spec.section_name), 8);
  std::memcpy(b.data() + klv, spec.section_name, name_length);
  const uint32_t padded = static_cast<uint32_t>((container.size() + 511) / 512 * 512);
  const uint32_t data_at = static_cast<uint32_t>((b.size() + 0x200 + 511) / 512 * 512);
  PutU32(b, klv + 8, spec.virtual_size == 0xFFFFFFFF ? static_cast<uint32_t>(container.size())
                                                     : spec.virtual_size);
  PutU32(b, klv + 12, 0x2000);
  PutU32(b, klv + 16, spec.raw_size == 0xFFFFFFFF ? padded : spec.raw_size);
  PutU32(b, klv + 20, spec.raw_pointer == 0xFFFFFFFF ? data_at : spec.raw_pointer);
  b.resize(data_at, 0);
  b.insert(b.end(), container.begin(), container.end());
  b.resize(data_at + padded, 0);
  return b;
}

}  // namespace kolvo::fixtures
