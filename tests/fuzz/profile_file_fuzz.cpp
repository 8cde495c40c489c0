// Arbitrary bytes as a settings file: reading and changing it must stay
// inside the bytes, and a value stored under a plain section and key must
// read back as stored, whatever the file held before.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The first three bytes choose the code page, a key and a value.
  static constexpr uint32_t kCodePages[] = {1250, 1251, 1252, 1253, 1257};
  const uint32_t code_page = kCodePages[data[0] % 5];
  const std::string key = "k" + std::to_string(data[1] % 7);
  const std::string value = "v" + std::to_string(data[2]);
  const std::string_view file(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string section = "LANGID " + std::to_string(data[1] % 3);
  (void)kolvo::ProfileValue(file, section, key, code_page);
  (void)kolvo::ProfileValue(file, std::string_view(file.data(), file.size() / 2), key, code_page);

  const std::string stored = kolvo::WithProfileValue(file, section, key, value, code_page);
  if (kolvo::ProfileValue(stored, section, key, code_page) != value) __builtin_trap();
  const std::string removed =
      kolvo::WithProfileValue(stored, section, key, std::nullopt, code_page);
  if (removed.size() > stored.size()) __builtin_trap();
  return 0;
}
