#pragma once
// What the CD functions report about an audio CD: position, lengths,
// tracks, playing and paused. The device is asked at most once every 18
// ticks and closed 48 ticks after the last question; between questions the
// positions move on by 55 ms a tick while the disc plays.
#include <cstdint>

namespace kolvo {

struct CdAudioState {
  bool device_open = false;
  bool information_read = false;
  int32_t open_retry = -1;  // opening is tried only when it is 0 or less
  int32_t refresh = 0;
  int32_t start_offset = 2000;
  int32_t total_length = 3600000;
  int32_t tracks = 1;
  int32_t current_track = 1;
  int32_t track_length = 3600000;
  int32_t position = 0;        // on the disc
  int32_t track_position = 0;  // in the current track
  bool playing = false;
  bool paused = false;
};

extern CdAudioState CdAudio;

// Brings the state up to date when it is time to (every CD function runs it).
void QueryCdAudio();
// The CD tick, with the music's.
void CdAudioTick();
void ResetCdAudio();

}  // namespace kolvo
