#pragma once
// Small standard MIDI files for tests, written by hand.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kolvo::test {

inline void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A header chunk followed by the given track bodies (each without its
// "MTrk" header, which is added with the right size).
inline std::vector<uint8_t> MidiFile(uint16_t format, uint16_t division,
                                     std::initializer_list<std::vector<uint8_t>> tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  out.push_back(static_cast<uint8_t>(format >> 8));
  out.push_back(static_cast<uint8_t>(format));
  out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  for (const std::vector<uint8_t>& body : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBig32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

// One second of middle C on a piano at 120 beats a minute (96 ticks a beat),
// then the end of the track.
inline std::vector<uint8_t> OneNoteSong() {
  return MidiFile(0, 96,
                  {{0x00, 0xC0, 0x00,               // piano
                    0x00, 0x90, 60, 100,            // note on
                    0x81, 0x40, 0x80, 60, 0,        // 192 ticks later: off
                    0x00, 0xFF, 0x2F, 0x00}});      // end of track
}

}  // namespace kolvo::test
