#pragma once
// The MIDI sequencer of both hosts: one song at a time, driven in
// milliseconds, rendered by FluidSynth with a General MIDI soundfont into
// the runtime's own 22050 Hz stereo output. Nothing plays by itself: the
// host renders the music as its output moves on (real time on the desktop,
// virtual time headless), so the position is the frames rendered since the
// last seek and a headless run gives the same samples every time.
//
// FluidSynth is loaded the first time a song is opened, so that a run
// without music never pays for the library or the soundfont.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/midi_file.h"

namespace kolvo {

constexpr uint32_t kMusicSampleRate = 22050;

// The soundfont to use: KOLVO_SOUNDFONT, else Debian's default GM
// soundfont, else another General MIDI soundfont in /usr/share/sounds/sf2;
// empty when there is none.
std::string FindSoundfont();

class MidiSynth;

class MidiSequencer {
 public:
  // `notify` posts the end-of-play notification (MM_MCINOTIFY).
  explicit MidiSequencer(std::function<void(uint32_t device)> notify);
  ~MidiSequencer();

  // Reads the MIDI file at `path` and opens it paused at 0; 0 on failure
  // (not a MIDI file, no soundfont, no synthesiser), else the device number.
  uint32_t Open(const std::string& path);
  void Close(uint32_t device);
  bool Length(uint32_t device, uint32_t* ms) const;
  bool Position(uint32_t device, uint32_t* ms) const;
  bool Seek(uint32_t device, uint32_t ms);
  // Plays from the position; at the end the music stops and, when asked
  // for, the notification goes out.
  bool Play(uint32_t device, bool notify);
  bool Pause(uint32_t device);

  // Renders `frames` stereo frames of the open song, added into `mix`
  // (interleaved left and right, before clipping; null: rendered and
  // dropped). Nothing happens unless a song is playing.
  void Render(int32_t* mix, size_t frames);
  bool Playing() const { return song_ != nullptr && playing_; }

 private:
  void Dispatch(const MidiEvent& event);
  uint64_t FrameOf(double ms) const;

  std::function<void(uint32_t)> notify_;
  std::unique_ptr<MidiSynth> synth_;
  std::unique_ptr<MidiSong> song_;
  uint32_t device_ = 0;
  uint32_t next_device_ = 1;
  uint64_t frame_ = 0;  // the position in output frames
  // Where the last seek went, so that a position reads back as it was set.
  uint32_t seek_ms_ = 0;
  uint64_t seek_frame_ = 0;
  uint64_t length_frames_ = 0;
  size_t next_event_ = 0;
  bool playing_ = false;
  bool notify_at_end_ = false;
  std::vector<float> left_, right_;
};

}  // namespace kolvo
