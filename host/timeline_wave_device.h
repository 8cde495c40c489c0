#pragma once
// A wave device that plays on a clock of output frames (22050 a second)
// instead of a sound card: the headless host's, on its virtual time, and the
// desktop host's when the output goes to a file. A block written to an idle
// device starts at the present frame, queued blocks play back to back, and a
// block is done once the clock has passed its last frame. What plays (and
// silence while the device is closed, paused or starved) is laid on the
// clock's time line and can go to a WAV file.
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "host/coded_chunks.h"
#include "host/host.h"
#include "host/wav_file_writer.h"

namespace kolvo {

// The layout of a format header that the device plays.
struct WaveFormatFacts {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_second = 0;
  uint32_t average_bytes_per_second = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
};
// False when the header is shorter than its fixed part.
bool ReadWaveFormat(const uint8_t* format, size_t size, WaveFormatFacts* facts);
// What a device plays for a format header: PCM as it stands or, for a coded
// format (`coded` set), what `chunks` decode it to, 16-bit stereo at the
// source's rate, with the chunks started. False when the header is short, its
// coding unknown, or the PCM not 8 or 16-bit mono or stereo at some rate.
bool ReadPlayableFormat(const uint8_t* format, size_t size, CodedChunks* chunks,
                        WaveFormatFacts* facts, bool* coded);

class TimelineWaveDevice : public WaveDevice {
 public:
  // `now_frame` reads the clock: output frames since the run started.
  explicit TimelineWaveDevice(std::function<uint64_t()> now_frame);

  // Lays the output into a WAV file from now on; false when it cannot be made.
  bool RecordTo(const std::string& path);
  // Lays what has played up to the present frame.
  void Advance() { Sync(); }
  // Brings the file up to the present frame and completes it.
  void FinishRecording();

  // 8 or 16-bit PCM, mono or stereo, at any rate (played at the clock's
  // pace, each output frame taking the source frame under it), or a coded
  // format that the sound decoder reads, played decoded at its own rate.
  bool Open(const uint8_t* format, size_t format_size) override;
  bool IsOpen() const override { return open_; }
  bool Write(int slot, const uint8_t* data, size_t size) override;
  bool Done(int slot) override;
  void Reset() override;
  void Pause() override;
  void Restart() override;
  uint64_t Position() override;
  void Close() override;
  void SetExtraSource(ExtraAudioSource source) override { extra_ = source; }
  // Also hands every laid stretch (left, right; null: silence) to `sink`,
  // the way a host plays it on a sound card of its own (the browser's).
  using Sink = std::function<void(const int16_t* frames, size_t count)>;
  void SetSink(Sink sink) { sink_ = std::move(sink); }

 private:
  struct Block {
    int slot;
    std::vector<int16_t> frames;  // left, right
    uint64_t end;                 // source frames queued up to its end
  };
  // Plays up to the present frame.
  void Sync();
  // Lays `count` frames (null: silence) with the extra source added.
  void Emit(const int16_t* frames, size_t count, bool with_extra = true);
  uint64_t SourceFrameAt(uint64_t played) const;
  void DropAll();

  std::function<uint64_t()> now_frame_;
  ExtraAudioSource extra_ = nullptr;
  Sink sink_;
  WavFileWriter file_;
  uint64_t cursor_ = 0;  // the time line's frame up to which all is laid
  bool open_ = false;
  bool paused_ = false;
  WaveFormatFacts format_;
  bool coded_ = false;
  CodedChunks chunks_;
  std::deque<Block> queue_;
  uint64_t queued_end_ = 0;  // source frames queued since the open or reset
  uint64_t played_ = 0;      // output frames played since the open or reset
  bool done_[kWaveSlots] = {true, true, true};
  std::vector<int32_t> mix_;
  std::vector<int16_t> out_;
  std::vector<int16_t> silence_;
};

}  // namespace kolvo
