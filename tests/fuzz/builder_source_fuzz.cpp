// Builds arbitrary bytes as a program source: every input either builds or
// gives located errors, never a crash, a hang or an unbounded allocation.
// Assets are looked up in a folder that does not exist, so none is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/builder/program_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  std::string_view source(reinterpret_cast<const char*>(data), n);
  try {
    kolvo::builder::CompileSource(source, "fuzz.kls", "/nonexistent-fuzz-assets");
  } catch (const kolvo::builder::BuildError& error) {
    const std::string text = error.DescribeAll();
    // Every error is located.
    if (text.rfind("fuzz.kls:", 0) != 0) __builtin_trap();
  }
  return 0;
}
