#pragma once
// Files, directories and volumes of this system for the file manager, in
// the terms it needs: open files as descriptors with positioned reads and
// writes, whole-file operations that fail rather than overwrite, Windows
// attributes and file times, disk space, the volume's serial number and
// label, and the drive type. Paths are UTF-8 paths of this system (see
// host/file_names.h for Windows names).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvo {

// ---- open files (descriptors; -1 is none) ----
// Reading: an existing file that is not a directory.
int OpenFileForReading(const std::string& path);
// Writing: created when missing, otherwise kept as it is.
int OpenFileForWriting(const std::string& path);
// Bytes read at `offset` (fewer at the end of the file), -1 on failure.
int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t offset);
// True when every byte was written.
bool WriteFileAt(int fd, const void* buffer, int64_t count, int64_t offset);
int64_t OpenFileSize(int fd);  // -1 on failure
bool SetOpenFileSize(int fd, int64_t size);
bool CloseFile(int fd);

// ---- whole files and directories ----
// Creates the file or empties it; false for a directory or on failure.
bool CreateOrTruncateFile(const std::string& path);
bool MakeOneDirectory(const std::string& path);
bool PathExists(const std::string& path);
bool PathIsDirectory(const std::string& path);
// A directory whose entries the user may list and reach.
bool DirectoryIsReadable(const std::string& path);
// The process's current directory ("." when it cannot be named).
std::string CurrentDirectoryPath();
// A file, or an empty directory.
bool DeletePath(const std::string& path);
// Fails when `to` exists; the copy gets the source's permissions and times.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);
// Fails when `to` exists; a file moves across file systems by copying.
bool MovePathNoOverwrite(const std::string& from, const std::string& to);
// The whole file (false when it cannot be read).
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Replaces the file's contents through a temporary file in its directory
// and a rename, so that a crash leaves the old file or the new one.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// ---- attributes and times ----
// File times count 100-nanosecond units since 1601-01-01, universal time.
struct FileFacts {
  bool directory = false;
  bool read_only = false;  // the user may not write it
  bool hidden = false;     // the name starts with "."
  int64_t size = 0;
  int64_t creation_time = 0;  // birth time where recorded, else the change time
  int64_t access_time = 0;
  int64_t write_time = 0;
};
std::optional<FileFacts> FactsOf(const std::string& path);

// ---- volumes (of the file system holding `path`) ----
struct DiskSpace {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
  // The old query's figures: bytes per sector, sectors per cluster, clusters.
  uint32_t bytes_per_sector = 512;
  uint32_t sectors_per_cluster = 0;
  uint32_t total_clusters = 0;
  uint32_t free_clusters = 0;
};
std::optional<DiskSpace> DiskSpaceOf(const std::string& path);
std::optional<uint32_t> VolumeSerialOf(const std::string& path);
// The file system's label (from /dev/disk/by-label), empty when it has none.
std::string VolumeLabelOf(const std::string& path);

// Windows drive types.
constexpr int kDriveUnknown = 0;
constexpr int kDriveNoRoot = 1;
constexpr int kDriveRemovable = 2;
constexpr int kDriveFixed = 3;
constexpr int kDriveRemote = 4;
constexpr int kDriveCdRom = 5;
constexpr int kDriveRamDisk = 6;
// From the mount's file system: network file systems are remote, iso9660
// and udf CD-ROM, tmpfs and ramfs RAM disks, a block device the kernel calls
// removable removable, other devices fixed; a missing path has no root.
int DriveTypeOf(const std::string& path);
// The rule above for one mount (tests): its file system type and whether
// its device is removable.
int DriveTypeOfMount(std::string_view file_system_type, bool removable_device);

}  // namespace kolvo
