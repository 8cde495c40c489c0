/*
 * Streams 16-bit stereo frames to disk behind a 44-byte WAV header whose sizes are known only at
 * the end. Open writes the header with a zero count, Append adds samples and counts frames, and
 * Finish rewrites the header from that count before closing. A null file_ marks the writer as
 * closed, which makes Append and Finish do nothing.
 */
#include "host/wav_file_writer.h"

#include <cstring>
#include <vector>

namespace kolvo {
namespace {

constexpr uint32_t kRate = 22050;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBits = 16;
constexpr uint32_t kFrameBytes = kChannels * kBits / 8;
// The RIFF sizes are 32-bit: past that the file keeps growing but its
// header stops at the largest count it can hold.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

bool WavFileWriter::Open(const std::string& path) {
  // A file still open is completed first, while frames_ holds its count.
  Finish();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  frames_ = 0;
  WriteHeader();
  return true;
}

void WavFileWriter::WriteHeader() {
  // For 1000 frames the data size is 4000 and the RIFF size 4036, as the latter also covers the 36
  // header bytes after its own field.
  uint64_t data_bytes = frames_ * kFrameBytes;
  if (data_bytes > kMaxDataBytes) data_bytes = kMaxDataBytes;
  uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, static_cast<uint32_t>(36 + data_bytes));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, kChannels);
  Put32(header + 24, kRate);
  Put32(header + 28, kRate * kFrameBytes);
  Put16(header + 32, kFrameBytes);
  Put16(header + 34, kBits);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, static_cast<uint32_t>(data_bytes));
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  // Back to the end, so that the next Append doesn't overwrite the samples.
  std::fseek(file_, 0, SEEK_END);
}

void WavFileWriter::Append(const int16_t* stereo, size_t frames) {
  if (file_ == nullptr || frames == 0) return;
  // Little-endian on disk whatever the machine.
  std::vector<uint8_t> bytes(frames * kFrameBytes);
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE, written as FE FF.
  for (size_t i = 0; i < frames * 2; ++i) Put16(&bytes[i * 2], static_cast<uint16_t>(stereo[i]));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  frames_ += frames;
}

void WavFileWriter::Finish() {
  if (file_ == nullptr) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace kolvo
