// Lists arbitrary bytes as a container: the listing stays within the input
// and bounded in size, whatever counts and sizes the bytes claim.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "tools/builder/container_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  std::ostringstream out;
  kolvo::builder::DumpContainer(data, n, out);
  // A few hundred bytes of text per input byte at most, plus the fixed parts.
  if (out.str().size() > 4096 + n * 256) __builtin_trap();
  return 0;
}
