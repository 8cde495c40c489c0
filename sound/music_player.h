#pragma once
// The music player: one MIDI music at a time, written to a temporary file
// and played by the host's sequencer, polled from the tick. The limits and
// tick counts are what programs are timed by: a failed start is retried
// after 90 ticks, and a music standing still within 20 ms of its end for 72
// ticks counts as finished.
#include <cstdint>
#include <string>

#include "values/music_value.h"

namespace kolvo {

constexpr int32_t kMusicLongest = 86400000;  // milliseconds
constexpr int32_t kMusicEndTicks = 72;
constexpr int32_t kMusicRetryTicks = 90;

struct MusicPlayerState {
  uint32_t device = 0;  // 0: none
  bool open = false;
  bool paused = false;  // kept across a new play
  bool looping = false;
  std::string temporary_file;
  int32_t length = kMusicLongest;  // 1..86400000 ms
  int32_t position = 0;            // the last position read or set, ms
  int32_t end_counter = kMusicEndTicks;
  int32_t retry_delay = -1;  // -1: none
  bool end_seen = false;
};

extern MusicPlayerState MusicPlayer;

void PlayMusic(const MusicValue& music, bool looping);
void TogglePause();
void SetMusicPaused(bool paused);
void SetMusicPosition(int32_t ms);
void CloseMusic();
// The main window's end-of-play notification for `device`.
void MusicNotify(uintptr_t result, intptr_t device);
// The music tick, after the sound engine's.
void MusicTick();

// Back to the initial state, the music closed (tests).
void ResetMusicPlayer();

}  // namespace kolvo
