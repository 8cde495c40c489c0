/*
 * Keeps the process-wide host pointer and gives Host its shared behaviour: temporary files and a
 * MIDI sequencer made on first use. The sequencer calls pass through one accessor, while the music
 * queries leave an absent sequencer absent.
 */
#include "host/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "host/headless/headless_host.h"
#include "host/midi_sequencer.h"

namespace kolvo {

namespace {
Host* current_host = nullptr;
}  // namespace

Host& CurrentHost() {
  if (current_host == nullptr) {
    // Function-local so that it exists whenever the first caller needs it,
    // including fatal paths reached before app has set anything up.
    static HeadlessHost fallback;
    return fallback;
  }
  return *current_host;
}

// The pointer is borrowed, so the host must outlive its use here; null brings the fallback back.
void SetCurrentHost(Host* host) { current_host = host; }

// Defined here, where MidiSequencer is complete, because the unique_ptr member needs the full type
// to destroy it.
Host::Host() = default;
Host::~Host() = default;

std::string Host::WriteTemporaryFile(std::string_view prefix, std::string_view bytes) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != 0) ? dir : "/tmp";
  path += '/';
  path += prefix;
  path += "XXXXXX";
  // mkstemp replaces the six X characters in place, so path then holds the real name.
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part: if 4 of 10 bytes go out, the next pass sends 6 from offset 4.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  // A failed close also counts as failure, and the partial file is removed.
  if (done != bytes.size() || !closed) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

void Host::DeleteTemporaryFile(const std::string& path) {
  if (!path.empty()) unlink(path.c_str());
}

MidiSequencer& Host::Sequencer() {
  if (sequencer_ == nullptr) {
    sequencer_ = std::make_unique<MidiSequencer>([this](uint32_t device) {
      // The window is read when play ends, so the latest SequencerPlay decides who is told.
      if (sequencer_notify_ != kNoWindow) {
        PostMessage(HostMessage{sequencer_notify_, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL,
                                static_cast<intptr_t>(device)});
      }
    });
  }
  return *sequencer_;
}

uint32_t Host::OpenSequencer(const std::string& path) { return Sequencer().Open(path); }
void Host::CloseSequencer(uint32_t device) { Sequencer().Close(device); }
bool Host::SequencerLength(uint32_t device, uint32_t* ms) { return Sequencer().Length(device, ms); }
bool Host::SequencerPosition(uint32_t device, uint32_t* ms) {
  return Sequencer().Position(device, ms);
}
bool Host::SequencerSeek(uint32_t device, uint32_t ms) { return Sequencer().Seek(device, ms); }
bool Host::SequencerPlay(uint32_t device, WindowHandle notify) {
  // Stored before Play starts, so a notification finds the new window.
  sequencer_notify_ = notify;
  return Sequencer().Play(device, notify != kNoWindow);
}
bool Host::SequencerPause(uint32_t device) { return Sequencer().Pause(device); }

bool Host::MusicPlaying() const { return sequencer_ != nullptr && sequencer_->Playing(); }

void Host::RenderMusic(int32_t* mix, size_t frames) {
  if (sequencer_ != nullptr) sequencer_->Render(mix, frames);
}

}  // namespace kolvo
