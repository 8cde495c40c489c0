#pragma once
// A standard MIDI file read into one time line: every channel and system
// exclusive event of every track, in time order, with its time in
// milliseconds from the file's own tempo map. Meta events are read for the
// tempo and dropped. Damaged files (bad chunk headers, tracks that run past
// the end, running status with no status before it, a data byte cut off)
// are refused as a whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kolvo {

struct MidiEvent {
  double time_ms = 0;
  // The status byte and up to two data bytes; system exclusive messages
  // keep their bytes in `sysex` (without the leading F0).
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t sysex_offset = 0;
  uint32_t sysex_size = 0;
};

struct MidiSong {
  std::vector<MidiEvent> events;
  std::vector<uint8_t> sysex;
  // The time of the last event of any track, end-of-track events included.
  double length_ms = 0;
};

// Reads a whole file; nullopt when it is not a sound standard MIDI file.
std::optional<MidiSong> ReadMidiFile(const uint8_t* data, size_t size);

}  // namespace kolvo
