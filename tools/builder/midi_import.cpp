/*
 * Checks only the header chunk of a MIDI file; the tracks after it are not parsed.
 */
#include "tools/builder/midi_import.h"

#include <cstring>

namespace kolvo::builder {

bool CheckMidi(const std::vector<uint8_t>& file, std::string* error) {
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) {
    *error = "not a standard MIDI file (no MThd header)";
    return false;
  }
  // The length is big-endian: bytes 0, 0, 0, 6 give 6. The 14-byte minimum above keeps size() - 8
  // from wrapping and covers every byte read here.
  uint32_t length = (static_cast<uint32_t>(file[4]) << 24) | (file[5] << 16) | (file[6] << 8) | file[7];
  if (length < 6 || length > file.size() - 8) {
    *error = "the MIDI header has a wrong length";
    return false;
  }
  uint16_t format = static_cast<uint16_t>((file[8] << 8) | file[9]);
  uint16_t tracks = static_cast<uint16_t>((file[10] << 8) | file[11]);
  if (format > 2 || tracks == 0) {
    *error = "the MIDI header has format " + std::to_string(format) + " with " + std::to_string(tracks) + " tracks";
    return false;
  }
  return true;
}

}  // namespace kolvo::builder
