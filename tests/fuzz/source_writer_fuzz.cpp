// Any bytes as a container for --source, and any text as a record-form
// source: a message or a result, never a crash or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/builder/build_error.h"
#include "tools/builder/record_source.h"
#include "tools/builder/source_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvo::builder;
  try {
    WrittenSource written = WriteSource(data, size, "fuzz", "fuzz");
    // A source that was written must build again (its assets are not on
    // disk, so only a source without files can be checked here).
    if (written.files.empty()) CompileRecordSource(written.source, "fuzz.kls", "/nonexistent");
  } catch (const SourceWriteError&) {
  }
  try {
    CompileRecordSource(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.kls", "/nonexistent");
  } catch (const BuildError&) {
  }
  return 0;
}
