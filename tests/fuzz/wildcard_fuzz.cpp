// Arbitrary patterns and names: matching must end quickly (no exponential
// backtracking), every name matches itself when it has no wildcard, and "*"
// matches every name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const std::string_view pattern = bytes.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  (void)kolvo::MatchesWildcard(pattern, name);
  if (!kolvo::MatchesWildcard("*", name)) __builtin_trap();
  if (name.find_first_of("*?") == std::string_view::npos && !kolvo::MatchesWildcard(name, name)) {
    __builtin_trap();
  }
  return 0;
}
