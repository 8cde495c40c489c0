#pragma once
// Sound files as SOUND records. WAVE files keep what they hold: 8 or 16-bit
// PCM as it is, every other format tag (ADPCM, GSM, A-law, u-law, MPEG,
// floating point, ...) in its own coding behind its WAVEFORMATEX, which the
// runtime decodes; so a sound written back out as WAVE builds to the same
// record. PCM of other sample sizes (24, 32 bits) and sound files that are
// no WAVE (AIFF, FLAC, Ogg, ...) are decoded to PCM.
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
