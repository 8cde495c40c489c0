#pragma once
// The WAVE fixtures of tests/sound/fixtures: small files written by sox in
// coded formats, each with the 16-bit samples sox decodes it to (NAME.s16).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kolvo::test {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string SoundFixturePath(const std::string& name) {
  return std::string(KOLVO_SOURCE_DIR) + "/tests/sound/fixtures/" + name;
}

// The format chunk (the complete format header) and the data chunk of a
// RIFF WAVE file; both empty when the file has none.
struct WaveParts {
  std::vector<uint8_t> header;
  std::vector<uint8_t> data;
  uint16_t format_tag() const { return header.size() >= 2 ? header[0] | (header[1] << 8) : 0; }
  uint16_t channels() const { return header.size() >= 4 ? header[2] | (header[3] << 8) : 0; }
  uint32_t rate() const {
    return header.size() >= 8 ? header[4] | (header[5] << 8) | (header[6] << 16) | (header[7] << 24)
                              : 0;
  }
  uint16_t bits() const { return header.size() >= 16 ? header[14] | (header[15] << 8) : 0; }
};

inline WaveParts SplitWave(const std::vector<uint8_t>& file) {
  WaveParts parts;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t n = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                       (static_cast<uint32_t>(file[at + 7]) << 24);
    const size_t body = at + 8;
    const size_t length = std::min<size_t>(n, file.size() - body);
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      parts.header.assign(file.begin() + body, file.begin() + body + length);
    } else if (std::memcmp(&file[at], "data", 4) == 0) {
      parts.data.assign(file.begin() + body, file.begin() + body + length);
    }
    at = body + length + (length & 1);
  }
  return parts;
}

inline WaveParts WaveFixture(const std::string& name) {
  return SplitWave(ReadBytes(SoundFixturePath(name + ".wav")));
}

inline std::vector<int16_t> Samples16(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

// The samples sox decodes the fixture to.
inline std::vector<int16_t> SoxSamples(const std::string& name) {
  return Samples16(ReadBytes(SoundFixturePath(name + ".s16")));
}

}  // namespace kolvo::test
