#pragma once
// A 22050 Hz 16-bit stereo WAV file written as the output plays: frames go
// out in order, and the header always describes what has been written so
// far once Finish has run (it is rewritten there).
#include <cstdint>
#include <cstdio>
#include <string>

namespace kolvo {

class WavFileWriter {
 public:
  WavFileWriter() = default;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;
  ~WavFileWriter() { Finish(); }

  // False when the file cannot be made.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  // Frames as left, right pairs, already clipped to 16 bits.
  void Append(const int16_t* stereo, size_t frames);
  uint64_t frames_written() const { return frames_; }
  // Completes the header and closes the file; later calls do nothing.
  void Finish();

 private:
  void WriteHeader();

  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace kolvo
