/*
 * Reads the song in two passes. The first walks the chunks and gathers events and tempo changes
 * from every track with absolute ticks; the second sorts both lists and walks them side by side to
 * turn ticks into milliseconds. The tempo map must be complete before a time is worked out,
 * because a tempo change in one track also governs the notes of the others. A read that would
 * leave its track gives up the whole song, so no partial result is returned.
 */
#include "host/midi_file.h"

#include <algorithm>

namespace kolvo {

namespace {

// Far above any real song, so that a damaged length cannot make work without end.
constexpr size_t kMostEvents = 4'000'000;

// MIDI files store numbers high byte first, the reverse of the readers in host/little_endian.h.
uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Bytes of data after a channel status byte.
int DataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Holds an event by tick until the tempo map is known; event.time_ms is filled in after the sort.
struct RawEvent {
  uint64_t tick;
  uint32_t order;  // file order among events of the same tick
  MidiEvent event;
};

// Reads forward through the bytes of one track and refuses to pass end_. When a method returns
// false, its out parameter has not been written.
class TrackReader {
 public:
  TrackReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

  bool AtEnd() const { return p_ >= end_; }

  bool Byte(uint8_t* out) {
    if (p_ >= end_) return false;
    *out = *p_++;
    return true;
  }

  // A variable-length quantity of at most four bytes.
  bool Number(uint32_t* out) {
    // Each byte adds seven bits, the high ones first, and a set top bit announces another byte:
    // 0x81 0x48 is 1 << 7 | 0x48 = 200.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) {
        *out = value;
        return true;
      }
    }
    return false;
  }

  bool Skip(uint32_t count, const uint8_t** start) {
    // Compares with what is left instead of advancing first, so a huge count never forms a pointer
    // beyond the track.
    if (static_cast<size_t>(end_ - p_) < count) return false;
    *start = p_;
    p_ += count;
    return true;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

struct TempoChange {
  uint64_t tick;
  uint32_t microseconds_per_quarter;
};

}  // namespace

std::optional<MidiSong> ReadMidiFile(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 14 || Big32(data) != 0x4D546864 /* MThd */) return std::nullopt;
  const uint32_t header_size = Big32(data + 4);
  // size is at least 14 here, so size - 8 cannot wrap. A header longer than six bytes is accepted
  // and its extra bytes are stepped over.
  if (header_size < 6 || header_size > size - 8) return std::nullopt;
  const uint16_t format = Big16(data + 8);
  const uint16_t tracks = Big16(data + 10);
  const uint16_t division = Big16(data + 12);
  if (format > 2 || tracks == 0 || division == 0) return std::nullopt;

  std::vector<RawEvent> raw;
  std::vector<TempoChange> tempo;
  MidiSong song;
  uint64_t last_tick = 0;
  uint64_t track_offset = 0;  // format 2: the tracks play one after the other
  uint32_t order = 0;
  size_t pos = 8 + header_size;
  for (uint16_t t = 0; t < tracks; ++t) {
    // Chunks other than tracks are skipped, as readers of the format must.
    for (;;) {
      // pos never exceeds size, because each chunk length is checked against the remainder before
      // pos moves; the unsigned subtractions rely on that.
      if (size - pos < 8) return std::nullopt;
      const uint32_t chunk_size = Big32(data + pos + 4);
      if (chunk_size > size - pos - 8) return std::nullopt;
      if (Big32(data + pos) == 0x4D54726B /* MTrk */) break;
      pos += 8 + size_t{chunk_size};
    }
    const uint32_t chunk_size = Big32(data + pos + 4);
    TrackReader track(data + pos + 8, data + pos + 8 + chunk_size);
    pos += 8 + size_t{chunk_size};

    uint64_t tick = track_offset;
    uint8_t running = 0;
    bool ended = false;
    while (!track.AtEnd() && !ended) {
      uint32_t delta;
      if (!track.Number(&delta)) return std::nullopt;
      tick += delta;
      uint8_t status;
      if (!track.Byte(&status)) return std::nullopt;
      uint8_t first = 0;
      bool have_first = false;
      // Running status: a byte below 0x80 in place of a status is already the first data byte, and
      // the last channel status applies again. After 90 3C 40, a delta followed by 3E 40 is a
      // second note-on.
      if (status < 0x80) {
        if (running == 0) return std::nullopt;
        first = status;
        have_first = true;
        status = running;
      }
      if (raw.size() >= kMostEvents) return std::nullopt;
      if (status == 0xFF) {
        uint8_t type;
        uint32_t length;
        const uint8_t* bytes;
        if (!track.Byte(&type) || !track.Number(&length) || !track.Skip(length, &bytes)) {
          return std::nullopt;
        }
        // The three bytes are microseconds per quarter note: 07 A1 20 is 500000, or 120 beats a
        // minute.
        if (type == 0x51 && length == 3) {
          tempo.push_back({tick, uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2]});
        } else if (type == 0x2F) {
          ended = true;
        }
      } else if (status == 0xF0 || status == 0xF7) {
        uint32_t length;
        const uint8_t* bytes;
        if (!track.Number(&length) || !track.Skip(length, &bytes)) return std::nullopt;
        // A system exclusive message cancels running status, so a data byte in place of the next
        // status is refused.
        running = 0;
        // Only whole messages go to the synthesiser; continuation packets
        // (F7) and cut-off messages are dropped.
        if (status == 0xF0 && length > 0 && bytes[length - 1] == 0xF7) {
          MidiEvent e;
          e.status = 0xF0;
          // The message bodies lie end to end in song.sysex, and offset and size find each one
          // again. The closing F7 is left out.
          e.sysex_offset = static_cast<uint32_t>(song.sysex.size());
          e.sysex_size = length - 1;
          song.sysex.insert(song.sysex.end(), bytes, bytes + length - 1);
          raw.push_back({tick, order++, e});
        }
      } else if (status >= 0xF0) {
        return std::nullopt;  // system common and real-time bytes do not belong in a file
      } else {
        running = status;
        MidiEvent e;
        e.status = status;
        if (!have_first && !track.Byte(&first)) return std::nullopt;
        e.data1 = first & 0x7F;
        if (DataBytes(status) == 2) {
          uint8_t second;
          if (!track.Byte(&second)) return std::nullopt;
          e.data2 = second & 0x7F;
        }
        raw.push_back({tick, order++, e});
      }
    }
    last_tick = std::max(last_tick, tick);
    if (format == 2) track_offset = tick;
  }

  // Ticks to milliseconds through the tempo map (120 beats a minute until
  // the first tempo event); SMPTE divisions count frames and subframes.
  std::stable_sort(tempo.begin(), tempo.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  double smpte_ms_per_tick = 0;
  if (division & 0x8000) {
    // The high byte is the frame rate as a negative number: 0xE728 means 25 frames of 40
    // subframes, so a tick lasts 1000 / (25 * 40) = 1 ms.
    const int frames = -static_cast<int8_t>(division >> 8);
    const int per_frame = division & 0xFF;
    if (frames <= 0 || per_frame == 0) return std::nullopt;
    // 29 means 29.97 drop-frame, which runs at 30 frames a second of labels.
    smpte_ms_per_tick = 1000.0 / ((frames == 29 ? 29.97 : frames) * per_frame);
  }
  const double quarter_ticks = division & 0x8000 ? 1 : division;
  // The caller keeps the state between calls, so ticks must never go down from one call to the
  // next. Each tempo change passed adds the finished stretch to base_ms. At 480 ticks a quarter, a
  // change to 250000 at tick 960 sets base_ms to 1000, and tick 1440 then falls at 1000 + 480 *
  // 250 / 480 = 1250 ms.
  auto to_ms = [&](uint64_t tick, size_t& next_tempo, uint64_t& base_tick, double& base_ms,
                   double& ms_per_tick) {
    if (smpte_ms_per_tick > 0) return static_cast<double>(tick) * smpte_ms_per_tick;
    while (next_tempo < tempo.size() && tempo[next_tempo].tick <= tick) {
      base_ms += static_cast<double>(tempo[next_tempo].tick - base_tick) * ms_per_tick;
      base_tick = tempo[next_tempo].tick;
      ms_per_tick = tempo[next_tempo].microseconds_per_quarter / 1000.0 / quarter_ticks;
      ++next_tempo;
    }
    return base_ms + static_cast<double>(tick - base_tick) * ms_per_tick;
  };

  // Events on the same tick keep file order, so a program change written before a note still takes
  // effect first.
  std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  size_t next_tempo = 0;
  uint64_t base_tick = 0;
  double base_ms = 0;
  double ms_per_tick = 500.0 / quarter_ticks;
  song.events.reserve(raw.size());
  for (RawEvent& r : raw) {
    r.event.time_ms = to_ms(r.tick, next_tempo, base_tick, base_ms, ms_per_tick);
    song.events.push_back(r.event);
  }
  // last_tick is no smaller than the tick of any event, so this call may carry on with the state
  // the loop left.
  song.length_ms = to_ms(last_tick, next_tempo, base_tick, base_ms, ms_per_tick);
  return song;
}

}  // namespace kolvo
