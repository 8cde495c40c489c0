#pragma once
// Texts of a "REL\x01" container are stored scrambled byte by byte. The
// substitution is its own inverse, so the program builder and the loader use
// the same function in both directions.
#include <cstddef>
#include <cstdint>

namespace kolvo {

constexpr uint8_t kTextScrambleKey = 0xB5;

// stored = (K - plain) mod 256, and plain = (K - stored) mod 256.
constexpr uint8_t ScrambleTextByte(uint8_t byte) {
  return static_cast<uint8_t>(kTextScrambleKey - byte);
}

inline void ScrambleText(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = ScrambleTextByte(bytes[i]);
}

}  // namespace kolvo
