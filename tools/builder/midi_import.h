#pragma once
// Standard MIDI files for MUSIC records: kept byte for byte after a check.
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo::builder {

// False with `error` set when the bytes do not start with a sound MThd header.
bool CheckMidi(const std::vector<uint8_t>& file, std::string* error);

}  // namespace kolvo::builder
