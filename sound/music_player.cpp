/*
 * Plays one music at a time through the host's sequencer, with the MusicPlayer state shared by all
 * the functions. PlayMusic writes the bytes to a temporary file, opens a device on it and starts
 * it through TogglePause, the way every start and retry goes. MusicTick then polls the position,
 * counts down retries and decides when the music has ended; a notification normally just sets a
 * flag for that tick to act on.
 */
#include "sound/music_player.h"

#include <algorithm>
#include <string_view>

#include "base/run_hooks.h"
#include "display/main_window.h"
#include "host/host.h"
#include "input/message_loop.h"

namespace kolvo {

MusicPlayerState MusicPlayer;

namespace {

bool services_installed = false;

void ClearRetry() { MusicPlayer.retry_delay = -1; }

void Install() {
  if (services_installed) return;
  RegisterTickService(TickStage::kMusic, MusicTick);
  // Shutdown closes the music, which deletes its file.
  RunHooks.stop_music = CloseMusic;
  services_installed = true;
}

// Plays from a paused state: the state is set and then toggled off, so a
// failed start is retried the way Toggle retries.
void StartPlaying() {
  MusicPlayer.paused = true;
  TogglePause();
}

void End() {
  MusicPlayerState& m = MusicPlayer;
  m.end_counter = kMusicEndTicks;
  ClearRetry();
  if (!m.open) return;
  if (!m.looping) {
    CloseMusic();
    return;
  }
  CurrentHost().SequencerSeek(m.device, 0);
  StartPlaying();
}

}  // namespace

// Leaves paused as it was, so a music loaded later still honours it. Resetting the length to the
// longest lets SetMusicPosition accept any start up to 86399999 ms while nothing is open.
void CloseMusic() {
  MusicPlayerState& m = MusicPlayer;
  Host& host = CurrentHost();
  m.open = false;
  ClearRetry();
  if (m.device != 0) host.CloseSequencer(m.device);
  m.device = 0;
  m.length = kMusicLongest;
  m.position = 0;
  host.DeleteTemporaryFile(m.temporary_file);
  m.temporary_file.clear();
}

void PlayMusic(const MusicValue& music, bool looping) {
  MusicPlayerState& m = MusicPlayer;
  // While a retry counts down, from 90 through 0, a new play is ignored.
  if (m.retry_delay >= 0) return;
  Install();
  // Closing forgets the position; a position set while nothing was open is
  // where the new music starts.
  if (m.open) CloseMusic();
  Host& host = CurrentHost();
  const std::string_view bytes(reinterpret_cast<const char*>(music.Data()),
                               static_cast<size_t>(std::max(music.size(), 0)));
  m.temporary_file = host.WriteTemporaryFile("KLV", bytes);
  if (!m.temporary_file.empty()) m.device = host.OpenSequencer(m.temporary_file);
  // The device is 0 here unless opening gave one, so this covers both a file that was not written
  // and a sequencer that did not open.
  if (m.device == 0) {
    host.DeleteTemporaryFile(m.temporary_file);
    m.temporary_file.clear();
    m.retry_delay = kMusicRetryTicks;
    return;
  }
  uint32_t length = kMusicLongest;
  host.SequencerLength(m.device, &length);
  // At least 1, so that length - 1 remains a valid upper bound for the clamp in SetMusicPosition.
  m.length = static_cast<int32_t>(std::clamp<uint32_t>(length, 1, kMusicLongest));
  m.open = true;
  m.looping = looping;
  m.end_counter = kMusicEndTicks;
  if (m.position > 0) host.SequencerSeek(m.device, static_cast<uint32_t>(m.position));
  if (!m.paused) StartPlaying();
}

void TogglePause() {
  MusicPlayerState& m = MusicPlayer;
  m.paused = !m.paused;
  if (!m.open) return;
  ClearRetry();
  Host& host = CurrentHost();
  if (m.paused) {
    host.SequencerPause(m.device);
  } else if (!host.SequencerPlay(m.device, MainWindow.window)) {
    m.paused = true;
    m.retry_delay = kMusicRetryTicks;
  }
}

void SetMusicPaused(bool paused) {
  if (MusicPlayer.paused != paused) TogglePause();
}

void SetMusicPosition(int32_t ms) {
  MusicPlayerState& m = MusicPlayer;
  m.position = std::clamp(ms, 0, m.length - 1);
  m.end_counter = kMusicEndTicks;
  if (!m.open) return;
  Host& host = CurrentHost();
  const uint32_t to = static_cast<uint32_t>(m.position);
  if (m.paused) {
    host.SequencerSeek(m.device, to);
  } else {
    host.SequencerPause(m.device);
    host.SequencerSeek(m.device, to);
    host.SequencerPlay(m.device, MainWindow.window);
  }
}

void MusicNotify(uintptr_t result, intptr_t device) {
  MusicPlayerState& m = MusicPlayer;
  // A late notification from a device already replaced must not end the music now playing.
  if (result != MCI_NOTIFY_SUCCESSFUL || !m.open || static_cast<uint32_t>(device) != m.device) {
    return;
  }
  if (m.end_seen) {
    End();
  } else {
    m.end_seen = true;
  }
}

void MusicTick() {
  MusicPlayerState& m = MusicPlayer;
  if (m.retry_delay > -1) --m.retry_delay;
  const bool retry_due = m.retry_delay == 0;
  if (m.end_seen) {
    m.end_seen = false;
    End();
  }
  if (m.open) {
    // Starts as the last position, so a query that writes nothing reads as standing still.
    uint32_t read = static_cast<uint32_t>(m.position);
    CurrentHost().SequencerPosition(m.device, &read);
    const int32_t now = static_cast<int32_t>(std::min<uint32_t>(read, static_cast<uint32_t>(m.length)));
    // With a length of 10000, a reading below 9980 or one that moved refills the counter; the same
    // reading from 9980 on counts it down, and End runs once it drops below 0.
    if (m.paused || now < m.length - 20 || now != m.position) {
      m.position = now;
      m.end_counter = kMusicEndTicks;
    } else if (--m.end_counter < 0) {
      End();
    }
  }
  // The delay is tested again because End, above, may have cleared it or begun a new one.
  if (retry_due && m.retry_delay == 0 && m.paused) TogglePause();
}

void ResetMusicPlayer() {
  CloseMusic();
  MusicPlayer = MusicPlayerState();
  if (services_installed) UnregisterTickService(TickStage::kMusic, MusicTick);
  services_installed = false;
}

}  // namespace kolvo
