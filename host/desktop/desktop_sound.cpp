// The desktop host's wave device: SDL's audio queue on the sound card, or,
// with --audio-out, a recorder on the real clock from the host's start.
#include <chrono>
#include <cstdio>

#include "host/desktop/desktop_host_qt.h"
#include "host/desktop/sdl_wave_device.h"

namespace kolvo {

WaveDevice* DesktopHost::WaveOut() {
  if (options().audio_out_path.empty()) {
    if (sound_card_ == nullptr) sound_card_ = std::make_unique<SdlWaveDevice>();
    return sound_card_.get();
  }
  if (recorder_ == nullptr) {
    recorder_ = std::make_unique<TimelineWaveDevice>([this] {
      const auto elapsed = std::chrono::steady_clock::now() - audio_start_;
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
      return static_cast<uint64_t>(us) * kWaveOutputRate / 1000000u;
    });
    if (!recorder_->RecordTo(options().audio_out_path)) {
      std::fprintf(stderr, "kolvo: cannot write the audio file %s\n",
                   options().audio_out_path.c_str());
    }
  }
  return recorder_.get();
}

void DesktopHost::FinishAudio() {
  if (sound_card_ != nullptr) sound_card_->Close();
  if (options().audio_out_path.empty()) return;
  WaveOut();
  recorder_->FinishRecording();
}

}  // namespace kolvo
