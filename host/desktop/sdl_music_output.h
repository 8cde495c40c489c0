#pragma once
// The music's own way to the sound card on the desktop: while a song plays,
// every pump of the host renders enough of it to keep about a quarter of a
// second queued on an SDL device of its own, which the system's sound server
// mixes with the effects. The song's position moves with what was rendered.
#include <cstdint>
#include <vector>

namespace kolvo {

class Host;

class SdlMusicOutput {
 public:
  SdlMusicOutput() = default;
  ~SdlMusicOutput();
  SdlMusicOutput(const SdlMusicOutput&) = delete;
  SdlMusicOutput& operator=(const SdlMusicOutput&) = delete;

  // Tops the queue up while `host`'s sequencer plays.
  void Pump(Host& host);
  // Drops what is queued and not yet heard (a seek, a pause, a stop).
  void Clear();
  // Rendered but not yet heard.
  uint32_t QueuedMilliseconds() const;

 private:
  bool Open();

  uint32_t device_ = 0;
  bool failed_ = false;
  std::vector<int32_t> mix_;
  std::vector<int16_t> samples_;
};

}  // namespace kolvo
