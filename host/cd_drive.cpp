/*
 * Reads an audio CD's layout and play state through one descriptor, which Open obtains and Close
 * gives back. Status and TrackLength refuse to work until Open has succeeded. Both take minute,
 * second and frame addresses from the table of contents and subtract them as milliseconds. Where
 * the build targets a browser, opening and both queries simply fail.
 */
#include "host/cd_drive.h"

#include <fcntl.h>
#if defined(__EMSCRIPTEN__)
// A browser has no CD drive: the drive never opens, as where none is fitted.
namespace kolvo {
bool CdDrive::Open() { return false; }
void CdDrive::Close() { fd_ = -1; }
bool CdDrive::Status(CdAudioReading*) { return false; }
bool CdDrive::TrackLength(uint32_t, uint32_t*) { return false; }
}  // namespace kolvo
#else
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace kolvo {

namespace {

uint32_t MsfToMs(const cdrom_msf0& msf) {
  // A second holds 75 frames and the division drops the remainder: 0 min 2 s 37 frames is 2000 +
  // 493 = 2493 ms.
  return (uint32_t{msf.minute} * 60 + msf.second) * 1000 + uint32_t{msf.frame} * 1000 / 75;
}

bool TocEntry(int fd, uint8_t track, cdrom_tocentry* entry) {
  *entry = {};
  entry->cdte_track = track;
  entry->cdte_format = CDROM_MSF;
  return ioctl(fd, CDROMREADTOCENTRY, entry) == 0;
}

}  // namespace

bool CdDrive::Open() {
  if (fd_ >= 0) return true;
  const char* chosen = std::getenv("KOLVO_CDROM");
  const char* path = chosen != nullptr && *chosen != 0 ? chosen : "/dev/cdrom";
  // O_NONBLOCK lets the drive open with no disc in it, so Status can still report an empty or open
  // tray.
  fd_ = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return fd_ >= 0;
}

void CdDrive::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// False means only that the drive is not open. Later failures return true and leave the reading at
// its defaults, or at what was filled in so far.
bool CdDrive::Status(CdAudioReading* r) {
  if (fd_ < 0) return false;
  *r = CdAudioReading{};
  const int drive = ioctl(fd_, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  if (drive == CDS_TRAY_OPEN) {
    r->mode = CdMode::kOpen;
    return true;
  }
  if (drive != CDS_DISC_OK) return true;  // not ready
  cdrom_tochdr header{};
  if (ioctl(fd_, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk1 < header.cdth_trk0) return true;
  cdrom_tocentry first;
  cdrom_tocentry lead_out;
  if (!TocEntry(fd_, header.cdth_trk0, &first) || !TocEntry(fd_, CDROM_LEADOUT, &lead_out)) {
    return true;
  }
  bool audio = false;
  for (int t = header.cdth_trk0; t <= header.cdth_trk1 && !audio; ++t) {
    cdrom_tocentry entry;
    // One audio track is enough, so a disc mixing data and music counts; a track whose entry
    // cannot be read does not.
    audio = TocEntry(fd_, static_cast<uint8_t>(t), &entry) && (entry.cdte_ctrl & CDROM_DATA_TRACK) == 0;
  }
  if (!audio) return true;  // a data disc has no music to report
  r->start = MsfToMs(first.cdte_addr.msf);
  const uint32_t end = MsfToMs(lead_out.cdte_addr.msf);
  // The lengths are unsigned, so an end at or before the start must give 0 instead of wrapping to
  // a huge value.
  r->length = end > r->start ? end - r->start : 0;
  r->tracks = header.cdth_trk1 - header.cdth_trk0 + 1u;
  cdrom_subchnl sub{};
  sub.cdsc_format = CDROM_MSF;
  r->mode = CdMode::kStopped;
  // Without the sub-channel the layout still stands, and the disc is reported as stopped.
  if (ioctl(fd_, CDROMSUBCHNL, &sub) != 0) return true;
  if (sub.cdsc_audiostatus == CDROM_AUDIO_PLAY) r->mode = CdMode::kPlaying;
  if (sub.cdsc_audiostatus == CDROM_AUDIO_PAUSED) r->mode = CdMode::kPaused;
  // This position is absolute on the disc and so includes the start offset, while the minutes,
  // seconds and frames below count from the start of the current track.
  r->position = MsfToMs(sub.cdsc_absaddr.msf);
  r->track = sub.cdsc_trk;
  r->minutes = sub.cdsc_reladdr.msf.minute;
  r->seconds = sub.cdsc_reladdr.msf.second;
  r->frames = sub.cdsc_reladdr.msf.frame;
  return true;
}

bool CdDrive::TrackLength(uint32_t track, uint32_t* ms) {
  // The upper limit also keeps the narrowing to uint8_t below lossless.
  if (fd_ < 0 || track == 0 || track > 99) return false;
  cdrom_tochdr header{};
  if (ioctl(fd_, CDROMREADTOCHDR, &header) != 0 || track > header.cdth_trk1) return false;
  cdrom_tocentry start;
  cdrom_tocentry next;
  // The last track has no successor, so its end is the lead-out.
  const uint8_t following = track == header.cdth_trk1 ? CDROM_LEADOUT : static_cast<uint8_t>(track + 1);
  if (!TocEntry(fd_, static_cast<uint8_t>(track), &start) || !TocEntry(fd_, following, &next)) {
    return false;
  }
  const uint32_t from = MsfToMs(start.cdte_addr.msf);
  const uint32_t to = MsfToMs(next.cdte_addr.msf);
  *ms = to > from ? to - from : 0;
  return true;
}

}  // namespace kolvo
#endif
