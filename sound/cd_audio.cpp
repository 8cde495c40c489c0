#include "sound/cd_audio.h"

#include <algorithm>

#include "host/host.h"
#include "input/message_loop.h"

namespace kolvo {

CdAudioState CdAudio;

namespace {

constexpr int32_t kCdRefreshTicks = 18;
constexpr int32_t kCdOpenRetryTicks = 54;
constexpr int32_t kCdLongest = 86400000;

bool tick_installed = false;

void InitialValues(CdAudioState& cd) {
  cd.start_offset = 2000;
  cd.total_length = 3600000;
  cd.tracks = 1;
  cd.current_track = 1;
  cd.track_length = 3600000;
}

void ClearPositions(CdAudioState& cd) {
  cd.position = 0;
  cd.track_position = 0;
  cd.playing = false;
  cd.paused = false;
}

int32_t Limited(uint32_t value, int32_t most) {
  return static_cast<int32_t>(std::min<uint32_t>(value, static_cast<uint32_t>(most)));
}

}  // namespace

void QueryCdAudio() {
  CdAudioState& cd = CdAudio;
  if (!tick_installed) {
    RegisterTickService(TickStage::kMusic, CdAudioTick);
    tick_installed = true;
  }
  if (cd.refresh > 0) return;
  const int32_t previous_track_position = cd.track_position;
  if (!cd.information_read) InitialValues(cd);
  ClearPositions(cd);
  Host& host = CurrentHost();
  if (!cd.device_open) {
    if (cd.open_retry > 0) return;
    if (!host.OpenCdAudio()) {
      cd.open_retry = kCdOpenRetryTicks;
      return;
    }
    cd.device_open = true;
  }
  cd.refresh = kCdRefreshTicks;
  CdAudioReading r;
  if (!host.CdAudioStatus(&r)) return;
  cd.position = std::max(0, Limited(r.position, kCdLongest) - cd.start_offset);
  if (r.mode == CdMode::kNotReady || r.mode == CdMode::kOpen) {
    InitialValues(cd);
    ClearPositions(cd);
    cd.information_read = false;
    return;
  }
  if (r.mode == CdMode::kPlaying) {
    cd.playing = true;
  } else if (r.mode == CdMode::kPaused) {
    cd.paused = true;
  } else if (cd.position > 800) {
    cd.paused = true;
  }
  if (!cd.information_read) {
    const int32_t start = Limited(r.start, kCdLongest);
    cd.position += cd.start_offset - start;
    cd.position = std::max(cd.position, 0);
    cd.start_offset = start;
    cd.total_length = Limited(r.length, kCdLongest);
    cd.tracks = Limited(r.tracks, 999);
    cd.current_track = 0;
    cd.information_read = true;
  }
  const int64_t in_track = (int64_t{r.frames} * 1000 + 37) / 75 + int64_t{r.seconds} * 1000 +
                           int64_t{r.minutes} * 60000;
  const int32_t track_position = static_cast<int32_t>(std::clamp<int64_t>(in_track, 0, kCdLongest));
  int32_t track = static_cast<int32_t>(std::min<uint32_t>(r.track, 1000));
  if (track == 0 || track > cd.tracks) track = 1;
  const bool keep = track == cd.current_track + 1 && track_position > 5000 &&
                    track_position > cd.track_length - 10000 &&
                    track_position > previous_track_position - 4000 && track > 1;
  // Near a track's end some drives already name the next track while the
  // position still counts in the old one: the old track is kept then.
  if (!keep && track != cd.current_track) {
    uint32_t length;
    if (host.CdTrackLength(static_cast<uint32_t>(track), &length)) {
      cd.track_length = Limited(length, kCdLongest);
    }
    cd.current_track = track;
  }
  cd.track_position = track_position;
  cd.track_length = std::min(cd.track_length, cd.total_length);
  cd.track_position = std::min(cd.track_position, cd.track_length);
  cd.position = std::min(cd.position, cd.total_length);
}

void CdAudioTick() {
  CdAudioState& cd = CdAudio;
  if (cd.open_retry > -1) --cd.open_retry;
  if (cd.refresh > -30) --cd.refresh;
  if (cd.device_open && cd.refresh < -29) {
    CurrentHost().CloseCdAudio();
    cd.device_open = false;
  }
  if (cd.device_open && cd.playing && cd.refresh > 1) {
    cd.position = std::min(cd.position + 55, cd.total_length);
    cd.track_position = std::min(cd.track_position + 55, cd.track_length);
  }
}

void ResetCdAudio() {
  if (CdAudio.device_open) CurrentHost().CloseCdAudio();
  CdAudio = CdAudioState();
  if (tick_installed) UnregisterTickService(TickStage::kMusic, CdAudioTick);
  tick_installed = false;
}

}  // namespace kolvo
