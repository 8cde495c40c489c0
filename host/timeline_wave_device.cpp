/*
 * Turns wave blocks into a stream of 16-bit stereo frames laid along an output clock, with no
 * thread or callback driving it. Calls that change playback first run Sync, which catches up from
 * cursor_ to the clock under the old state, so a change takes effect at the present frame. Write
 * converts a block to stereo and queues it; Sync picks the source frame for each output frame, and
 * Emit passes the result on and advances cursor_. queued_end_ counts source frames and played_
 * output frames, so SourceFrameAt must convert before the two are compared.
 */
#include "host/timeline_wave_device.h"

#include <algorithm>
#include <utility>

#include "host/little_endian.h"

namespace kolvo {
namespace {


constexpr size_t kEmitChunk = 4096;

}  // namespace

bool ReadWaveFormat(const uint8_t* format, size_t size, WaveFormatFacts* facts) {
  if (format == nullptr || size < 16) return false;
  facts->format_tag = ReadU16(format);
  facts->channels = ReadU16(format + 2);
  facts->samples_per_second = ReadU32(format + 4);
  facts->average_bytes_per_second = ReadU32(format + 8);
  facts->block_align = ReadU16(format + 12);
  facts->bits_per_sample = ReadU16(format + 14);
  return true;
}

bool ReadPlayableFormat(const uint8_t* format, size_t size, CodedChunks* chunks,
                        WaveFormatFacts* facts, bool* coded) {
  // Format tag 1 is plain PCM; every other tag goes to the decoder.
  if (!ReadWaveFormat(format, size, facts)) return false;
  *coded = facts->format_tag != 1;
  if (*coded) {
    // Played decoded: 16-bit stereo at the source's own rate.
    if (!chunks->Start(format, size)) return false;
    // Only these three facts are replaced; average_bytes_per_second and block_align still describe
    // the coded data.
    facts->channels = 2;
    facts->bits_per_sample = 16;
    facts->samples_per_second = chunks->samples_per_second();
  }
  // Write relies on these limits: it divides by the frame size and fills at most two sides. A rate
  // of 0 would hold SourceFrameAt at 0, and no block would ever end.
  return (facts->bits_per_sample == 8 || facts->bits_per_sample == 16) &&
         (facts->channels == 1 || facts->channels == 2) && facts->samples_per_second > 0;
}

TimelineWaveDevice::TimelineWaveDevice(std::function<uint64_t()> now_frame)
    : now_frame_(std::move(now_frame)) {
  cursor_ = now_frame_();
}

bool TimelineWaveDevice::RecordTo(const std::string& path) {
  Sync();
  if (!file_.Open(path)) return false;
  // The file starts at the run's start: what passed before is silence (the
  // extra source has had its say on that time already).
  const uint64_t now = cursor_;
  // Emit moves cursor_ from 0 back to the present: with now at 10000 it lays 4096, 4096 and 1808
  // frames.
  cursor_ = 0;
  const bool was_open = open_;
  open_ = false;
  while (cursor_ < now) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kEmitChunk, now - cursor_));
    Emit(nullptr, n, false);
  }
  open_ = was_open;
  return true;
}

void TimelineWaveDevice::FinishRecording() {
  Sync();
  file_.Finish();
}

bool TimelineWaveDevice::Open(const uint8_t* format, size_t format_size) {
  Sync();
  if (open_) return false;
  WaveFormatFacts facts;
  if (!ReadPlayableFormat(format, format_size, &chunks_, &facts, &coded_)) return false;
  format_ = facts;
  open_ = true;
  paused_ = false;
  DropAll();
  return true;
}

// The two counters go back to zero together, because block ends are measured against what has
// played. Dropped blocks count as done, so their slots don't stay busy.
void TimelineWaveDevice::DropAll() {
  chunks_.Clear();
  queue_.clear();
  queued_end_ = 0;
  played_ = 0;
  for (bool& done : done_) done = true;
}

bool TimelineWaveDevice::Write(int slot, const uint8_t* data, size_t size) {
  Sync();
  if (!open_ || slot < 0 || slot >= kWaveSlots) return false;
  std::vector<uint8_t> decoded;
  if (coded_) {
    decoded = chunks_.Decode(data, size);
    data = decoded.data();
    size = decoded.size();
  }
  const size_t sample_bytes = format_.bits_per_sample / 8;
  const size_t frame_bytes = sample_bytes * format_.channels;
  // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
  const size_t count = size / frame_bytes;
  Block block{slot, std::vector<int16_t>(count * 2), 0};
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* frame = data + i * frame_bytes;
    int16_t side[2] = {0, 0};
    for (size_t c = 0; c < format_.channels; ++c) {
      const uint8_t* at = frame + c * sample_bytes;
      // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      side[c] = sample_bytes == 1 ? static_cast<int16_t>((at[0] - 128) * 256)
                                  : static_cast<int16_t>(ReadU16(at));
    }
    if (format_.channels == 1) side[1] = side[0];
    block.frames[i * 2] = side[0];
    block.frames[i * 2 + 1] = side[1];
  }
  queued_end_ += count;
  block.end = queued_end_;
  // An empty block is never queued, so Sync could not mark it done later.
  done_[slot] = count == 0;
  if (count > 0) queue_.push_back(std::move(block));
  return true;
}

bool TimelineWaveDevice::Done(int slot) {
  Sync();
  return slot < 0 || slot >= kWaveSlots || done_[slot];
}

void TimelineWaveDevice::Reset() {
  Sync();
  DropAll();
}

void TimelineWaveDevice::Pause() {
  Sync();
  if (open_) paused_ = true;
}

void TimelineWaveDevice::Restart() {
  Sync();
  paused_ = false;
}

uint64_t TimelineWaveDevice::Position() {
  Sync();
  return open_ ? SourceFrameAt(played_) : 0;
}

void TimelineWaveDevice::Close() {
  Sync();
  open_ = false;
  paused_ = false;
  DropAll();
}

// Multiplying before dividing keeps the fraction until the final rounding down. With 11025 Hz
// source and 22050 Hz output, played frames 2 and 3 both give source frame 1; at 44100 Hz, frame 3
// gives 6.
uint64_t TimelineWaveDevice::SourceFrameAt(uint64_t played) const {
  if (format_.samples_per_second == kWaveOutputRate) return played;
  return played * format_.samples_per_second / kWaveOutputRate;
}

void TimelineWaveDevice::Sync() {
  const uint64_t now = now_frame_();
  if (now <= cursor_) return;
  out_.resize(kEmitChunk * 2);
  while (cursor_ < now) {
    // Silence moves cursor_ but not played_, so a paused block resumes where it stopped.
    if (!open_ || paused_ || queue_.empty()) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kEmitChunk, now - cursor_));
      Emit(nullptr, n);
      continue;
    }
    // Frames from the queue until it runs dry or the clock is reached.
    size_t n = 0;
    while (n < kEmitChunk && cursor_ + n < now && !queue_.empty()) {
      const uint64_t source = SourceFrameAt(played_);
      // At high source rates one output step can pass a whole short block, so ends are checked
      // before each frame is read.
      if (source >= queue_.front().end) {
        done_[queue_.front().slot] = true;
        queue_.pop_front();
        continue;
      }
      const Block& head = queue_.front();
      // After blocks of 100 and 50 frames, the second has end 150 and first 100; source frame 120
      // is its frame 20, at index 40.
      const uint64_t first = head.end - head.frames.size() / 2;
      const size_t at = static_cast<size_t>(source - first) * 2;
      out_[n * 2] = head.frames[at];
      out_[n * 2 + 1] = head.frames[at + 1];
      ++n;
      ++played_;
    }
    // A block whose last frame has just played is done now.
    while (!queue_.empty() && SourceFrameAt(played_) >= queue_.front().end) {
      done_[queue_.front().slot] = true;
      queue_.pop_front();
    }
    if (n > 0) Emit(out_.data(), n);
  }
}

void TimelineWaveDevice::Emit(const int16_t* frames, size_t count, bool with_extra) {
  const uint64_t first = cursor_;
  cursor_ += count;
  if (sink_ && (extra_ == nullptr || !with_extra)) sink_(frames, count);
  if (!file_.IsOpen()) return;
  if (extra_ == nullptr || !with_extra) {
    if (frames != nullptr) {
      file_.Append(frames, count);
    } else {
      silence_.assign(count * 2, 0);
      file_.Append(silence_.data(), count);
    }
    return;
  }
  // The sum is kept in 32 bits so that loud parts clip instead of wrapping: 30000 plus 10000 is
  // stored as 32767.
  mix_.assign(count * 2, 0);
  if (frames != nullptr) std::copy(frames, frames + count * 2, mix_.begin());
  extra_(mix_.data(), count, first);
  std::vector<int16_t> clipped(count * 2);
  for (size_t i = 0; i < count * 2; ++i) {
    clipped[i] = static_cast<int16_t>(std::clamp(mix_[i], -32767, 32767));
  }
  file_.Append(clipped.data(), count);
}

}  // namespace kolvo
