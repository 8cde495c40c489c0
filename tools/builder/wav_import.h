#pragma once
// Sound files as SOUND records. WAVE files keep what the runtime reads
// directly: 8 or 16-bit PCM as it is, coded formats (ADPCM, GSM, A-law,
// u-law, MPEG, ...) in their own coding behind their WAVEFORMATEX. PCM of
// other sample sizes, floating-point samples, and sound files that are no
// WAVE (AIFF, FLAC, Ogg, ...) are decoded to PCM.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/container_format.h"

namespace kolvo::builder {

// False with `error` set when the bytes are no usable RIFF WAVE file.
bool ParseWav(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error);

// A WAVE file as ParseWav reads it, or any other sound file the decoder
// reads, decoded to PCM. False with `error` set when it is neither.
bool ImportSoundFile(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error);

}  // namespace kolvo::builder
