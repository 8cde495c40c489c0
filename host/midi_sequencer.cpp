/*
 * Plays one song at a time through FluidSynth and adds its sound to the caller's mix. Open parses
 * the file, makes the synthesiser on first need and returns a device number, which the calls that
 * steer or query the song must present. Render then moves the song on: it sends the events that
 * are due, renders sound up to the next one, and repeats until the buffer is full or the song
 * ends. Seek and Render share frame_ and next_event_, and no lock is taken here, so calls from
 * different threads must be kept apart by the caller.
 */
#include "host/midi_sequencer.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kolvo {

namespace {

// Songs are read whole; a MIDI file this large is no song.
constexpr std::streamsize kMostMidiBytes = std::streamsize{64} << 20;

// stat follows links, so a link to a regular file counts, while a directory does not.
bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A path set in KOLVO_SOUNDFONT is final: if it names no regular file the result is empty, and the
// known places are not tried. An empty variable counts as unset.
std::string FindSoundfont() {
  if (const char* chosen = std::getenv("KOLVO_SOUNDFONT"); chosen != nullptr && *chosen != 0) {
    return IsFile(chosen) ? chosen : std::string();
  }
  static const char* const kKnown[] = {
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/FluidR3_GS.sf2",
      "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf3/MuseScore_General.sf3",
  };
  for (const char* path : kKnown) {
    if (IsFile(path)) return path;
  }
  return {};
}

// FluidSynth, opened with dlopen the first time a song plays, and one
// synthesiser with the soundfont loaded, kept for the rest of the run.
class MidiSynth {
 public:
  static std::unique_ptr<MidiSynth> Make() {
    std::unique_ptr<MidiSynth> synth(new MidiSynth);
    if (!synth->Load()) return nullptr;
    return synth;
  }
  // Also runs after a Load that gave up halfway, so each handle is tested. The function pointers
  // need no test, because Load creates no handle until every symbol is found.
  ~MidiSynth() {
    if (synth_ != nullptr) {
      // Deleting a synthesiser also frees the soundfonts still attached to it. sfont_ belongs to
      // owner_, so it must be detached first, or it would be freed here and again with owner_.
      remove_sfont_(synth_, sfont_);
      delete_synth_(synth_);
    }
    if (owner_ != nullptr) delete_synth_(owner_);
    if (settings_ != nullptr) delete_settings_(settings_);
    // The library stays loaded: its threads and atexit work may still run.
  }

  void Event(const MidiEvent& e, const std::vector<uint8_t>& sysex) {
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: noteoff_(synth_, channel, e.data1); break;
      case 0x90:
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (e.data2 == 0) {
          noteoff_(synth_, channel, e.data1);
        } else {
          noteon_(synth_, channel, e.data1, e.data2);
        }
        break;
      case 0xA0: key_pressure_(synth_, channel, e.data1, e.data2); break;
      case 0xB0: cc_(synth_, channel, e.data1, e.data2); break;
      case 0xC0: program_change_(synth_, channel, e.data1); break;
      case 0xD0: channel_pressure_(synth_, channel, e.data1); break;
      // A bend has fourteen bits, the low seven first: data bytes 00 and 40 give 0x40 << 7 = 8192,
      // the centre.
      case 0xE0: pitch_bend_(synth_, channel, e.data1 | e.data2 << 7); break;
      case 0xF0:
        // FluidSynth wants the message without its F0 and F7, which is how ReadMidiFile stored it.
        if (e.sysex_size > 0) {
          sysex_(synth_, reinterpret_cast<const char*>(sysex.data() + e.sysex_offset),
                 static_cast<int>(e.sysex_size), nullptr, nullptr, nullptr, 0);
        }
        break;
      default: break;
    }
  }
  // Back to silence with every channel as after power-on. A reset of a
  // used synthesiser still leaves traces of what it played in the next
  // song, so each song gets a fresh one that shares the loaded soundfont:
  // every play of a song renders the same samples.
  bool Reset() {
    if (synth_ != nullptr) {
      remove_sfont_(synth_, sfont_);
      delete_synth_(synth_);
    }
    synth_ = new_synth_(settings_);
    if (synth_ == nullptr) return false;
    add_sfont_(synth_, sfont_);
    return true;
  }
  // Channel -1 means all channels. Notes off lets each note fade through its release; sounds off
  // cuts it at once.
  void NotesOff() { all_notes_off_(synth_, -1); }
  void SoundsOff() { all_sounds_off_(synth_, -1); }
  void Write(float* left, float* right, int frames) {
    // Left and right go to separate buffers, each from offset 0 in steps of 1.
    write_float_(synth_, frames, left, 0, 1, right, 0, 1);
  }

 private:
  MidiSynth() = default;

  template <typename F>
  bool Symbol(F*& to, const char* name) {
    to = reinterpret_cast<F*>(dlsym(library_, name));
    return to != nullptr;
  }

  // Order matters: all symbols are bound first, then the settings are made, then owner_ with the
  // soundfont, and last the synthesiser that plays. Any failure returns false, and Make then
  // destroys the half-built object.
  bool Load() {
    const std::string soundfont = FindSoundfont();
    if (soundfont.empty()) {
      std::fputs(
          "kolvo: no General MIDI soundfont, so music is silent; install fluid-soundfont-gm "
          "or set KOLVO_SOUNDFONT to a .sf2 file\n",
          stderr);
      return false;
    }
#if defined(__EMSCRIPTEN__)
    // The browser build links no synthesizer and cannot load one.
    std::fputs("kolvo: this build has no synthesizer, so music is silent\n", stderr);
    return false;
#endif
    // Opened at run time, so the program also starts where the library is not installed. RTLD_NOW
    // resolves its symbols here, so an incomplete library fails now and not in the middle of a
    // song.
    library_ = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      std::fputs("kolvo: FluidSynth (libfluidsynth3) is not installed, so music is silent\n",
                 stderr);
      return false;
    }
    decltype(&fluid_set_log_function) set_log;
    decltype(&new_fluid_settings) new_settings;
    decltype(&fluid_settings_setnum) setnum;
    decltype(&fluid_settings_setint) setint;
    decltype(&fluid_synth_sfload) sfload;
    decltype(&fluid_synth_get_sfont_by_id) sfont_by_id;
    if (!Symbol(set_log, "fluid_set_log_function") || !Symbol(new_settings, "new_fluid_settings") ||
        !Symbol(setnum, "fluid_settings_setnum") || !Symbol(setint, "fluid_settings_setint") ||
        !Symbol(new_synth_, "new_fluid_synth") || !Symbol(sfload, "fluid_synth_sfload") ||
        !Symbol(sfont_by_id, "fluid_synth_get_sfont_by_id") ||
        !Symbol(add_sfont_, "fluid_synth_add_sfont") ||
        !Symbol(remove_sfont_, "fluid_synth_remove_sfont") ||
        !Symbol(delete_settings_, "delete_fluid_settings") ||
        !Symbol(delete_synth_, "delete_fluid_synth") || !Symbol(noteon_, "fluid_synth_noteon") ||
        !Symbol(noteoff_, "fluid_synth_noteoff") || !Symbol(cc_, "fluid_synth_cc") ||
        !Symbol(program_change_, "fluid_synth_program_change") ||
        !Symbol(pitch_bend_, "fluid_synth_pitch_bend") ||
        !Symbol(channel_pressure_, "fluid_synth_channel_pressure") ||
        !Symbol(key_pressure_, "fluid_synth_key_pressure") || !Symbol(sysex_, "fluid_synth_sysex") ||
        !Symbol(system_reset_, "fluid_synth_system_reset") ||
        !Symbol(all_notes_off_, "fluid_synth_all_notes_off") ||
        !Symbol(all_sounds_off_, "fluid_synth_all_sounds_off") ||
        !Symbol(write_float_, "fluid_synth_write_float")) {
      return false;
    }
    // The library's own messages would only clutter the program's console.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      set_log(level, nullptr, nullptr);
    }
    // A synthesiser reads these settings when it is created, so they must be in place before the
    // first new_synth_ call.
    settings_ = new_settings();
    if (settings_ == nullptr) return false;
    setnum(settings_, "synth.sample-rate", kMusicSampleRate);
    // One thread, so that the same song renders the same samples every time.
    setint(settings_, "synth.cpu-cores", 1);
    setint(settings_, "synth.threadsafe-api", 0);
    // The soundfont is loaded once, by a synthesiser that keeps it for the run.
    owner_ = new_synth_(settings_);
    if (owner_ == nullptr) return false;
    const int id = sfload(owner_, soundfont.c_str(), 1);
    sfont_ = id == FLUID_FAILED ? nullptr : sfont_by_id(owner_, id);
    if (sfont_ == nullptr) {
      std::fprintf(stderr, "kolvo: the soundfont %s cannot be read, so music is silent\n",
                   soundfont.c_str());
      return false;
    }
    return Reset();
  }

  void* library_ = nullptr;
  fluid_synth_t* owner_ = nullptr;
  fluid_sfont_t* sfont_ = nullptr;
  decltype(&new_fluid_synth) new_synth_ = nullptr;
  decltype(&fluid_synth_add_sfont) add_sfont_ = nullptr;
  decltype(&fluid_synth_remove_sfont) remove_sfont_ = nullptr;
  fluid_settings_t* settings_ = nullptr;
  // The synthesiser that plays. Each Reset replaces it, so a copy of this pointer must not be kept
  // across one.
  fluid_synth_t* synth_ = nullptr;
  decltype(&delete_fluid_settings) delete_settings_ = nullptr;
  decltype(&delete_fluid_synth) delete_synth_ = nullptr;
  decltype(&fluid_synth_noteon) noteon_ = nullptr;
  decltype(&fluid_synth_noteoff) noteoff_ = nullptr;
  decltype(&fluid_synth_cc) cc_ = nullptr;
  decltype(&fluid_synth_program_change) program_change_ = nullptr;
  decltype(&fluid_synth_pitch_bend) pitch_bend_ = nullptr;
  decltype(&fluid_synth_channel_pressure) channel_pressure_ = nullptr;
  decltype(&fluid_synth_key_pressure) key_pressure_ = nullptr;
  decltype(&fluid_synth_sysex) sysex_ = nullptr;
  decltype(&fluid_synth_system_reset) system_reset_ = nullptr;
  decltype(&fluid_synth_all_notes_off) all_notes_off_ = nullptr;
  decltype(&fluid_synth_all_sounds_off) all_sounds_off_ = nullptr;
  decltype(&fluid_synth_write_float) write_float_ = nullptr;
};

// Render calls notify with the device number when a song played with notification reaches its end,
// so the callback runs on the thread that renders.
MidiSequencer::MidiSequencer(std::function<void(uint32_t)> notify) : notify_(std::move(notify)) {}

MidiSequencer::~MidiSequencer() = default;

// Open, Seek and Render all convert times here, with the same rounding down, so they agree on the
// frame of an event. Events sorted by time stay sorted by frame.
uint64_t MidiSequencer::FrameOf(double ms) const {
  return static_cast<uint64_t>(std::floor(ms * (kMusicSampleRate / 1000.0)));
}

uint32_t MidiSequencer::Open(const std::string& path) {
  // The old song goes first, so an Open that fails leaves no song open.
  Close(device_);
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> bytes;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which the test below refuses together with an empty file.
  const std::streamsize size = in.tellg();
  if (size <= 0 || size > kMostMidiBytes) return 0;
  in.seekg(0);
  bytes.resize(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return 0;
  std::optional<MidiSong> song = ReadMidiFile(bytes.data(), bytes.size());
  if (!song) return 0;
  // Reached only once the file has parsed, so a bad file never causes the soundfont to be loaded.
  // If Make fails, synth_ stays null and the next Open tries again.
  if (synth_ == nullptr) {
    synth_ = MidiSynth::Make();
    if (synth_ == nullptr) return 0;
  }
  if (!synth_->Reset()) return 0;
  song_ = std::make_unique<MidiSong>(std::move(*song));
  length_frames_ = FrameOf(song_->length_ms);
  frame_ = 0;
  seek_frame_ = 0;
  seek_ms_ = 0;
  next_event_ = 0;
  playing_ = false;
  notify_at_end_ = false;
  device_ = next_device_++;
  // 0 is the failure result of Open, so the counter steps over it when it wraps.
  if (next_device_ == 0) next_device_ = 1;
  return device_;
}

void MidiSequencer::Close(uint32_t device) {
  // A number from an earlier Open is ignored, so a late Close cannot stop the song opened after
  // it.
  if (song_ == nullptr || device != device_) return;
  if (synth_ != nullptr) synth_->SoundsOff();
  song_.reset();
  playing_ = false;
  device_ = 0;
}

bool MidiSequencer::Length(uint32_t device, uint32_t* ms) const {
  if (song_ == nullptr || device != device_) return false;
  *ms = static_cast<uint32_t>(std::min(song_->length_ms, 4294967295.0));
  return true;
}

bool MidiSequencer::Position(uint32_t device, uint32_t* ms) const {
  if (song_ == nullptr || device != device_) return false;
  // Counted from the last seek and not from the start, so right after a seek within the song the
  // position is exactly the ms asked for, with nothing lost in rounding to frames and back.
  const double at =
      seek_ms_ + static_cast<double>((frame_ - seek_frame_) * 1000 / kMusicSampleRate);
  *ms = static_cast<uint32_t>(std::min({at, song_->length_ms, 4294967295.0}));
  return true;
}

bool MidiSequencer::Seek(uint32_t device, uint32_t ms) {
  if (song_ == nullptr || device != device_) return false;
  // Seeking stops play, as the platform's sequencer does.
  playing_ = false;
  if (!synth_->Reset()) return false;
  // A position past the end becomes the end, so the next Render in play sends what is left there
  // and finishes the song.
  frame_ = std::min(FrameOf(ms), length_frames_);
  seek_frame_ = frame_;
  seek_ms_ = static_cast<uint32_t>(std::min<double>(ms, song_->length_ms));
  // Everything but the notes before the new position sets the scene:
  // instruments, controllers, bends.
  next_event_ = 0;
  // Starts from the first event even on a forward seek, since the Reset above wiped what earlier
  // events had set up. The comparison is strict, so events on the new frame itself are left to
  // Render.
  while (next_event_ < song_->events.size() &&
         FrameOf(song_->events[next_event_].time_ms) < frame_) {
    const MidiEvent& e = song_->events[next_event_++];
    const uint8_t kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) synth_->Event(e, song_->sysex);
  }
  return true;
}

bool MidiSequencer::Play(uint32_t device, bool notify) {
  if (song_ == nullptr || device != device_) return false;
  // Play goes on from frame_, wherever Pause or Seek left it, and notify replaces the choice of an
  // earlier Play.
  playing_ = true;
  notify_at_end_ = notify;
  return true;
}

bool MidiSequencer::Pause(uint32_t device) {
  if (song_ == nullptr || device != device_) return false;
  // Held notes are released and are not struck again by the next Play; frame_ and next_event_ stay
  // where they are.
  if (playing_) synth_->NotesOff();
  playing_ = false;
  return true;
}

void MidiSequencer::Dispatch(const MidiEvent& event) { synth_->Event(event, song_->sysex); }

void MidiSequencer::Render(int32_t* mix, size_t frames) {
  while (frames > 0 && Playing()) {
    // Events are sent before the sound of their frame is rendered, so they are heard from that
    // frame on.
    while (next_event_ < song_->events.size() &&
           FrameOf(song_->events[next_event_].time_ms) <= frame_) {
      Dispatch(song_->events[next_event_++]);
    }
    if (frame_ >= length_frames_ && next_event_ >= song_->events.size()) {
      playing_ = false;
      // playing_ is already false when the callback runs, and Render touches no song state after
      // it.
      if (notify_at_end_ && notify_) notify_(device_);
      return;
    }
    // A slice stops at the next event, so no event is late because of the buffer size. With frame_
    // at 1000, 512 frames wanted and the only near event at 1300, the slices are 300 and 212
    // frames.
    uint64_t until = length_frames_;
    if (next_event_ < song_->events.size()) {
      until = std::min(until, FrameOf(song_->events[next_event_].time_ms));
    }
    size_t slice = static_cast<size_t>(std::min<uint64_t>(until - frame_, frames));
    if (slice == 0) slice = 1;  // an event at the very end still ends the song
    // Bounds the two scratch buffers; the loop renders the rest in further slices.
    slice = std::min<size_t>(slice, 4096);
    left_.assign(slice, 0.0f);
    right_.assign(slice, 0.0f);
    synth_->Write(left_.data(), right_.data(), static_cast<int>(slice));
    // With a null mix the song still advances and sends its events, but the sound is dropped.
    if (mix != nullptr) {
      for (size_t i = 0; i < slice; ++i) {
        // Samples are added to what mix already holds, left and right interleaved, so the caller
        // must have filled or zeroed it. Only this song's share is clamped; the sum may exceed 16
        // bits.
        mix[2 * i] += static_cast<int32_t>(std::lrint(std::clamp(left_[i], -1.0f, 1.0f) * 32767.0f));
        mix[2 * i + 1] +=
            static_cast<int32_t>(std::lrint(std::clamp(right_[i], -1.0f, 1.0f) * 32767.0f));
      }
      mix += 2 * slice;
    }
    frame_ += slice;
    frames -= slice;
  }
}

}  // namespace kolvo
