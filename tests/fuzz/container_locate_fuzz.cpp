// Arbitrary files through the container lookup (bare, Windows section, runtime
// descriptor) and the container checks; every byte the accessors name is read
// so that the sanitizers see any range outside the input.
#include <cstddef>
#include <cstdint>

#include "base/container.h"
#include "base/executable_image.h"

namespace {

volatile uint8_t sink;

void Touch(const uint8_t* begin, const uint8_t* end) {
  if (begin == end) return;
  sink = *begin;
  sink = *(end - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kolvo;
  const ContainerLocation found = LocateContainerInFile(data, size);
  if (found.source == ContainerSource::kNone) return 0;
  if (found.offset > size || found.size > size - found.offset) __builtin_trap();
  const uint8_t* base = data + found.offset;
  Touch(base, base + found.size);

  ContainerView view;
  if (CheckContainer(base, found.size, &view) != ContainerStatus::kValid) return 0;
  for (int n = 0; n < kSectionCount; ++n) {
    const uint8_t* start = SectionStart(view, n);
    const uint8_t* end = SectionEnd(view, n);
    if (start < view.base || end > view.end || start > end) __builtin_trap();
    Touch(start, end);
    sink = static_cast<uint8_t>(SectionRecordCount(view, n) + SectionParameter(view, n, 1));
  }
  sink = static_cast<uint8_t>(TextLanguageBlockCount(view));
  return 0;
}
