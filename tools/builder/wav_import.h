#pragma once
// WAV files as SOUND records: PCM samples as they are, other formats kept in
// their own coding behind their WAVEFORMATEX.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/container_format.h"

namespace kolvo::builder {

// False with `error` set when the bytes are no usable RIFF WAVE file.
bool ParseWav(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error);

}  // namespace kolvo::builder
