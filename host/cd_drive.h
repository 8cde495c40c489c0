#pragma once
// The audio CD of a Linux CD-ROM drive, read through its ioctls: the table
// of contents and the sub-channel give the layout, the position and the
// audio status. The drive is KOLVO_CDROM, else /dev/cdrom. No drive, no disc
// or a disc without audio tracks reads as not ready.
#include <cstdint>

#include "host/host.h"

namespace kolvo {

class CdDrive {
 public:
  CdDrive() = default;
  ~CdDrive() { Close(); }
  CdDrive(const CdDrive&) = delete;
  CdDrive& operator=(const CdDrive&) = delete;

  bool Open();
  void Close();
  bool Status(CdAudioReading* reading);
  bool TrackLength(uint32_t track, uint32_t* ms);

 private:
  int fd_ = -1;
};

}  // namespace kolvo
