#pragma once
// One 32-byte record of the GLOBAL, LOCAL and PROGRAM trees of a container,
// as the compiler reads it and the builder writes, dumps and writes back.
#include <cstdint>

#include "base/little_endian.h"

namespace kolvo {

struct ProgramItem {
  uint32_t flags = 0;
  int32_t ref_section = 0;
  int32_t ref_index = 0;
  int32_t data_section = -1;
  int32_t data_index = -1;
  int32_t icon_index = -1;
  int32_t name_index = -1;
  int32_t func_code = 0;
};
constexpr int32_t kProgramItemBytes = 32;

constexpr uint32_t kItemHasChildren = 0x01;
constexpr uint32_t kItemHasNextSibling = 0x02;
constexpr uint32_t kItemSwitchedOff = 0x10;
// Bit 4 or bit 7: the element is switched off.
constexpr uint32_t kItemSwitchedOffMask = 0x90;

// The record at `p`; the caller has checked that its bytes are there.
inline ProgramItem DecodeProgramItem(const uint8_t* p) {
  ProgramItem item;
  item.flags = ReadU32(p);
  item.ref_section = ReadI32(p + 4);
  item.ref_index = ReadI32(p + 8);
  item.data_section = ReadI32(p + 12);
  item.data_index = ReadI32(p + 16);
  item.icon_index = ReadI32(p + 20);
  item.name_index = ReadI32(p + 24);
  item.func_code = ReadI32(p + 28);
  return item;
}

}  // namespace kolvo
