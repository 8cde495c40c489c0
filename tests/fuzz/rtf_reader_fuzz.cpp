// Arbitrary bytes through the rich-text reader. What it reads, written out,
// must read and write back to the same bytes: the writer's form is a fixed
// point of reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvo;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string once = WriteRtf(ReadRtf(input, 1252), 1252);
  const std::string twice = WriteRtf(ReadRtf(once, 1252), 1252);
  if (once != twice) __builtin_trap();
  return 0;
}
