#include "tools/builder/wav_import.h"

#include <cstring>

#include "base/little_endian.h"

namespace kolvo::builder {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

bool ParseWav(const std::vector<uint8_t>& file, SoundRecord* sound, std::string* error) {
  const uint8_t* b = file.data();
  size_t size = file.size();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  size_t fmt_size = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    uint32_t chunk_size = ReadU32(b + at + 4);
    size_t body = at + 8;
    size_t available = size - body;
    // A data chunk cut short (a stream that was never finalised) keeps what is there.
    size_t length = chunk_size <= available ? chunk_size : available;
    if (std::memcmp(b + at, "fmt ", 4) == 0 && !fmt) {
      fmt = b + body;
      fmt_size = length;
    } else if (std::memcmp(b + at, "data", 4) == 0 && !data) {
      data = b + body;
      data_size = length;
    }
    at = body + length + (length & 1);
  }
  if (!fmt || fmt_size < 16) {
    *error = "the WAVE file has no format chunk";
    return false;
  }
  if (!data) {
    *error = "the WAVE file has no data chunk";
    return false;
  }
  uint16_t tag = ReadU16(fmt);
  uint16_t channels = ReadU16(fmt + 2);
  uint32_t rate = ReadU32(fmt + 4);
  uint16_t bits = ReadU16(fmt + 14);
  uint16_t extra = fmt_size >= 18 ? ReadU16(fmt + 16) : 0;
  if (fmt_size >= 18 && 18u + extra > fmt_size) {
    *error = "the format chunk is shorter than its extra bytes";
    return false;
  }
  if (tag == kFormatExtensible && extra >= 22 && ReadU16(fmt + 24) == kFormatPcm) {
    tag = kFormatPcm;  // the subformat GUID starts with the plain format tag
  }
  if (channels < 1 || channels > 255 || bits > 255 || rate == 0) {
    *error = "unsupported channel count, sample size or rate";
    return false;
  }
  sound->rate = rate;
  sound->format_tag = tag;
  sound->channels = static_cast<uint8_t>(channels);
  sound->bits = static_cast<uint8_t>(bits);
  sound->data.clear();
  if (tag == kFormatPcm) {
    if ((bits != 8 && bits != 16) || channels > 2) {
      *error = "PCM sounds must be 8 or 16 bits, mono or stereo (this one has " + std::to_string(bits) +
               " bits, " + std::to_string(channels) + " channels)";
      return false;
    }
    size_t frame = static_cast<size_t>(bits / 8) * channels;
    sound->data.assign(data, data + (data_size / frame) * frame);
    return true;
  }
  // Coded formats: the complete WAVEFORMATEX (18 bytes plus its extra bytes), then the stream.
  sound->data.assign(fmt, fmt + 16);
  sound->data.push_back(static_cast<uint8_t>(extra));
  sound->data.push_back(static_cast<uint8_t>(extra >> 8));
  if (extra > 0) sound->data.insert(sound->data.end(), fmt + 18, fmt + 18 + extra);
  sound->data.insert(sound->data.end(), data, data + data_size);
  return true;
}

}  // namespace kolvo::builder
