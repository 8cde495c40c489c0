// Arbitrary bytes through the rich-text reader; what it reads is written
// and read again, which must give the same runs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvo;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<RichRun> runs = ReadRtf(input, 1252);
  const std::string again = WriteRtf(runs, 65001);
  if (ReadRtf(again, 65001) != runs) __builtin_trap();
  return 0;
}
