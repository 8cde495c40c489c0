#include "app/trace_file.h"

#include <cstdio>

#include "program/element_trace.h"

namespace kolvo {
namespace {

std::FILE* trace_file = nullptr;

// The process ends through the host, which flushes every stream.
void WriteTraceLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), trace_file);
  std::fputc('\n', trace_file);
}

}  // namespace

bool OpenTrace(const std::string& path) {
  trace_file = std::fopen(path.c_str(), "w");
  if (trace_file == nullptr) return false;
  static char buffer[1 << 16];
  std::setvbuf(trace_file, buffer, _IOFBF, sizeof buffer);
  StartElementTrace(&WriteTraceLine);
  return true;
}

}  // namespace kolvo
