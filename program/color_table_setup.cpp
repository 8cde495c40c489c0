/*
 * Unpacks the compressed colour lookup table; after either overload returns, ColorLookupTable is a
 * complete table or null.
 */
#include "program/color_table_setup.h"

#include "base/loader_resource.h"
#include "base/loader_stream.h"
#include "base/memory_manager.h"
#include "values/palette.h"

namespace kolvo {

bool UnpackColorLookupTable(const uint8_t* resource, size_t size) {
  auto* table = ColorLookupTable;
  // A second call reuses the existing buffer.
  if (table == nullptr) table = static_cast<uint8_t*>(memory::Allocate(kColorLookupSize));
  ColorLookupTable = nullptr;  // no half-unpacked table is ever visible
  if (resource == nullptr || size < kLoaderHeaderSize ||
      !DecompressLoaderStream(resource + kLoaderHeaderSize, size - kLoaderHeaderSize, table,
                              kColorLookupSize)) {
    // A failure also gives up a table unpacked by an earlier call, so its old pointers become
    // invalid.
    memory::Free(table);
    return false;
  }
  ColorLookupTable = table;
  return true;
}

bool UnpackColorLookupTable() {
  return UnpackColorLookupTable(reinterpret_cast<const uint8_t*>(kLoaderResource), kLoaderResourceSize);
}

}  // namespace kolvo
