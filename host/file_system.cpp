/*
 * Carries out file, directory and volume requests with POSIX calls and reports failure through
 * return values: false, -1, an empty string or an absent optional. Positioned reads and writes go
 * through two loops that finish short transfers, and copying, cross-device moves and whole-file
 * replacement are built on them. Volume questions resolve a path to its real form, find the mount
 * holding it in the kernel's mount table, and use that mount's type and source device to get a
 * label or drive type. A descriptor from the open functions belongs to the caller until it is
 * closed, while functions that take paths close what they open.
 */
#include "host/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace kolvo {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 11644473600LL;

// Converts Unix time to 100-nanosecond units since 1601, clamping at both ends instead of
// overflowing. One and a half seconds after 1970 (1, 500000000) gives 11644473601 * 10000000 +
// 5000000 = 116444736015000000. Times before 1601 become 0.
int64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
  const int64_t since_1601 = seconds + kUnixEpochInFileTime;
  if (since_1601 < 0) return 0;
  // The limit is one second short of the true maximum, so adding the nanosecond part afterwards
  // cannot overflow either.
  if (since_1601 > INT64_MAX / 10000000 - 1) return INT64_MAX;
  return since_1601 * 10000000 + nanoseconds / 100;
}

bool IsDirectoryFd(int fd) {
  struct stat facts;
  return fstat(fd, &facts) == 0 && S_ISDIR(facts.st_mode);
}

// The mask can only be read by setting it, so it is put back at once. The result is the mode
// open() would give a new file: 0644 under a mask of 022.
mode_t DefaultFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A path ending in "/" gives an empty name, which is why FactsOf tests for empty before looking at
// the first character.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result can always be joined with "/" and a name: "file" gives "." and "/file" gives "/".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Resolves symbolic links, "." and "..", and returns an empty string when the path cannot be
// resolved. Callers compare these results to tell whether two names mean the same thing.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX + 1];
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// "\040" and the like in /proc/self/mountinfo.
std::string UnescapeOctal(std::string_view text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    // Three more characters must follow the backslash; a shorter or non-octal sequence is copied
    // unchanged. "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (text[k] == '\\' && k + 3 < text.size()) {
      const char a = text[k + 1], b = text[k + 2], c = text[k + 3];
      if (a >= '0' && a <= '7' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        k += 3;
        continue;
      }
    }
    out += text[k];
  }
  return out;
}

// "\x20" and the like in udev's link names.
std::string UnescapeHex(std::string_view text) {
  // The value of a hex digit, or -1 for any other character, so that a malformed escape stays in
  // the text as it is.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x' &&
        hex(text[k + 2]) >= 0 && hex(text[k + 3]) >= 0) {
      out += static_cast<char>(hex(text[k + 2]) * 16 + hex(text[k + 3]));
      k += 3;
      continue;
    }
    out += text[k];
  }
  return out;
}

struct MountFacts {
  std::string mount_point;
  std::string file_system_type;
  std::string source;
};

// A plain prefix test is not enough: "/mnt/stick2" starts with "/mnt/stick", but the character
// after the prefix is "2" and not "/", so it is not under that mount. The root is handled first
// because its own "/" is already the separator.
bool IsUnderMount(const std::string& path, const std::string& mount_point) {
  if (mount_point == "/") return true;
  return path.compare(0, mount_point.size(), mount_point) == 0 &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The mount that holds the path: the longest mount point above it, the last
// one of equal length (a later mount covers an earlier one).
std::optional<MountFacts> MountOf(const std::string& path) {
  // Mount points are listed without symbolic links, so the path has to be resolved before prefixes
  // are compared. A path that does not exist therefore has no mount.
  const std::string real = RealPath(path);
  if (real.empty()) return std::nullopt;
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  std::optional<MountFacts> best;
  std::string line;
  while (std::getline(in, line)) {
    // These views point into `line`, which the next getline overwrites; whatever is kept is copied
    // into MountFacts first.
    std::vector<std::string_view> fields;
    std::string_view rest(line);
    while (!rest.empty()) {
      const size_t space = std::min(rest.find(' '), rest.size());
      fields.push_back(rest.substr(0, space));
      rest.remove_prefix(std::min(space + 1, rest.size()));
    }
    if (fields.size() < 7) continue;
    // A variable number of optional fields, possibly none, sits between the sixth field and a lone
    // "-", so the type and source are found relative to the dash. In "30 1 8:2 / / rw shared:1 -
    // ext4 /dev/sda2 rw" the mount point is field 4, the dash field 7, the type field 8 and the
    // source field 9.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // Also catches a line without a dash, where `dash` has run to the end.
    if (dash + 2 >= fields.size()) continue;
    MountFacts facts{UnescapeOctal(fields[4]), std::string(fields[dash + 1]),
                     UnescapeOctal(fields[dash + 2])};
    if (!IsUnderMount(real, facts.mount_point)) continue;
    // The >= lets a later line win over an equally long earlier one; with > a covered mount would
    // be reported.
    if (!best || facts.mount_point.size() >= best->mount_point.size()) best = std::move(facts);
  }
  return best;
}

bool ReadsOne(const std::string& path) {
  std::ifstream in(path);
  int value = 0;
  return in && (in >> value) && value == 1;
}

// Sources outside /dev, such as network shares or tmpfs, are never removable. The device name is
// taken after resolving links, since /sys/class/block lists kernel names.
bool IsRemovableDevice(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return false;
  const std::string device = BaseName(RealPath(source).empty() ? source : RealPath(source));
  const std::string sys = "/sys/class/block/" + device;
  if (ReadsOne(sys + "/removable")) return true;
  // A partition has no "removable" file of its own. Its resolved sysfs directory lies inside that
  // of its disk (.../sdb/sdb1), so the parent directory is asked instead.
  const std::string real = RealPath(sys);
  return !real.empty() && ReadsOne(DirectoryOf(real) + "/removable");
}

}  // namespace

int OpenFileForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // open() accepts a directory for reading, so it has to be turned away here. Checking the
  // descriptor rather than the path means the object tested is the one opened.
  if (IsDirectoryFd(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

int OpenFileForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

// Repeats pread until `count` bytes, the end of the file or an error, so a short result means the
// end or a failure part way. The descriptor's own position is neither used nor moved.
int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t got = pread(fd, bytes + done, static_cast<size_t>(count - done), offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are reported rather than lost; -1 is returned only when nothing was
      // read before the error.
      return done > 0 ? done : -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool WriteFileAt(int fd, const void* buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t put = pwrite(fd, bytes + done, static_cast<size_t>(count - done), offset + done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Treated as a failure, because retrying a write that makes no progress could loop forever.
    if (put == 0) return false;
    done += put;
  }
  return true;
}

int64_t OpenFileSize(int fd) {
  struct stat facts;
  if (fstat(fd, &facts) != 0) return -1;
  return facts.st_size;
}

// Growing a file this way fills the new part with zeros. The descriptor must be open for writing.
bool SetOpenFileSize(int fd, int64_t size) { return ftruncate(fd, size) == 0; }

bool CloseFile(int fd) { return close(fd) == 0; }

bool CreateOrTruncateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return close(fd) == 0;
}

bool MakeOneDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

// Follows symbolic links, so a link whose target is gone counts as missing.
bool PathExists(const std::string& path) {
  struct stat facts;
  return stat(path.c_str(), &facts) == 0;
}

bool PathIsDirectory(const std::string& path) {
  struct stat facts;
  return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

bool DirectoryIsReadable(const std::string& path) {
  // On a directory, read permission allows listing the names and execute permission allows
  // reaching the entries; both are needed.
  return PathIsDirectory(path) && access(path.c_str(), R_OK | X_OK) == 0;
}

std::string CurrentDirectoryPath() {
  char buffer[PATH_MAX + 1];
  if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

bool DeletePath(const std::string& path) {
  if (unlink(path.c_str()) == 0) return true;
  // Linux answers EISDIR when unlink is given a directory, while POSIX names EPERM. rmdir then
  // removes it only if it is empty, and fails on anything that is not a directory.
  if (errno == EISDIR || errno == EPERM) return rmdir(path.c_str()) == 0;
  return false;
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to) {
  const int in = OpenFileForReading(from);
  if (in < 0) return false;
  struct stat facts;
  if (fstat(in, &facts) != 0) {
    close(in);
    return false;
  }
  // O_EXCL makes the existence check and the creation one step, so a file that appears in between
  // is not overwritten. It also means that the unlink on failure below removes only a file this
  // call created.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, facts.st_mode & 07777);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<uint8_t> buffer(1 << 16);
  bool ok = true;
  int64_t offset = 0;
  for (;;) {
    const int64_t got = ReadFileAt(in, buffer.data(), static_cast<int64_t>(buffer.size()), offset);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteFileAt(out, buffer.data(), got, offset)) {
      ok = false;
      break;
    }
    offset += got;
  }
  if (ok) {
    // The mode given to open() was reduced by the process's mask, so it is set again in full. The
    // times come after the last write, since writing would change them.
    fchmod(out, facts.st_mode & 07777);
    const timespec times[2] = {facts.st_atim, facts.st_mtim};
    futimens(out, times);
  }
  close(in);
  // Some file systems report a failed write only at close, so its result decides whether the copy
  // is kept.
  if (close(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

// Tries an atomic rename that refuses an existing target, then a checked plain rename, and copies
// only when the two paths lie on different file systems.
bool MovePathNoOverwrite(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
#else
  // The browser's file system has no no-replace rename: the check below is it.
  errno = ENOSYS;
#endif
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the no-replace rename.
    struct stat facts;
    // lstat rather than stat, so that a symbolic link with a missing target still counts as an
    // existing `to`.
    if (lstat(to.c_str(), &facts) == 0) return false;
    if (rename(from.c_str(), to.c_str()) == 0) return true;
  }
  // errno comes from whichever rename was tried last. Any failure other than crossing file
  // systems, an existing target included, ends here.
  if (errno != EXDEV) return false;
  struct stat facts;
  // Only regular files are copied across; a directory is refused.
  if (stat(from.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
  if (!CopyFileNoOverwrite(from, to)) return false;
  if (unlink(from.c_str()) != 0) {
    // The source could not be removed, so the copy is taken back and the file does not end up in
    // both places.
    unlink(to.c_str());
    return false;
  }
  return true;
}

// `bytes` is untouched when the file cannot be opened, but holds the part read so far when a later
// read fails.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = OpenFileForReading(path);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[1 << 14];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return ok;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  // The temporary file must be in the same directory because rename cannot cross file systems. For
  // "/a/b.txt" the template is "/a/.b.txt.XXXXXX", and mkstemp replaces the X's in place.
  std::string temporary = DirectoryOf(path) + "/." + BaseName(path) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat existing;
  // mkstemp creates its file for the owner alone, so the mode of the file being replaced, or that
  // of an ordinary new file, is applied before the rename.
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                          : DefaultFileMode();
  bool ok = WriteFileAt(fd, bytes.data(), static_cast<int64_t>(bytes.size()), 0);
  ok = ok && fchmod(fd, mode) == 0;
  // The data must reach the disk before the rename does; otherwise a crash could leave the new
  // name on an incomplete file.
  ok = ok && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

#if defined(STATX_BTIME)
std::optional<FileFacts> FactsOf(const std::string& path) {
  struct statx facts;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &facts) != 0) {
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
    // A kernel or sandbox without statx: the plain status, without a birth time.
    struct stat plain;
    if (stat(path.c_str(), &plain) != 0) return std::nullopt;
    // Zeroing also clears stx_mask, so the birth-time test below falls back to the change time.
    std::memset(&facts, 0, sizeof facts);
    facts.stx_mode = static_cast<uint16_t>(plain.st_mode);
    facts.stx_size = static_cast<uint64_t>(plain.st_size);
    facts.stx_atime = {plain.st_atim.tv_sec, static_cast<uint32_t>(plain.st_atim.tv_nsec), 0};
    facts.stx_mtime = {plain.st_mtim.tv_sec, static_cast<uint32_t>(plain.st_mtim.tv_nsec), 0};
    facts.stx_ctime = {plain.st_ctim.tv_sec, static_cast<uint32_t>(plain.st_ctim.tv_nsec), 0};
  }
  FileFacts out;
  out.directory = S_ISDIR(facts.stx_mode);
  // Asks whether this user may write, not which mode bits are set, so a file on a read-only mount
  // is read-only too.
  out.read_only = access(path.c_str(), W_OK) != 0;
  const std::string name = BaseName(path);
  out.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  out.size = static_cast<int64_t>(facts.stx_size);
  // statx can succeed without supplying a birth time; the mask tells whether the field was filled.
  const statx_timestamp& birth =
      (facts.stx_mask & STATX_BTIME) != 0 ? facts.stx_btime : facts.stx_ctime;
  out.creation_time = ToFileTime(birth.tv_sec, birth.tv_nsec);
  out.access_time = ToFileTime(facts.stx_atime.tv_sec, facts.stx_atime.tv_nsec);
  out.write_time = ToFileTime(facts.stx_mtime.tv_sec, facts.stx_mtime.tv_nsec);
  return out;
}
#else
// Without statx (the browser's file system) there is no birth time: the
// change time stands in, as where the file system keeps none.
std::optional<FileFacts> FactsOf(const std::string& path) {
  struct stat facts;
  if (stat(path.c_str(), &facts) != 0) return std::nullopt;
  FileFacts out;
  out.directory = S_ISDIR(facts.st_mode);
  out.read_only = access(path.c_str(), W_OK) != 0;
  const std::string name = BaseName(path);
  out.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  out.size = static_cast<int64_t>(facts.st_size);
  out.creation_time = ToFileTime(facts.st_ctim.tv_sec, facts.st_ctim.tv_nsec);
  out.access_time = ToFileTime(facts.st_atim.tv_sec, facts.st_atim.tv_nsec);
  out.write_time = ToFileTime(facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec);
  return out;
}
#endif

std::optional<DiskSpace> DiskSpaceOf(const std::string& path) {
  struct statvfs facts;
  if (statvfs(path.c_str(), &facts) != 0) return std::nullopt;
  DiskSpace space;
  // Block counts are in units of f_frsize; f_bsize serves only when that is zero.
  const uint64_t unit = facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize;
  space.total_bytes = static_cast<uint64_t>(facts.f_blocks) * unit;
  space.free_bytes = static_cast<uint64_t>(facts.f_bfree) * unit;
  // Presents each block as a cluster of 512-byte sectors: a unit of 4096 gives 8 sectors per
  // cluster. A unit below 512 becomes the sector size itself, with one sector per cluster. The
  // inner max keeps a zero unit from dividing by zero.
  space.bytes_per_sector = unit < 512 ? static_cast<uint32_t>(unit) : 512;
  space.sectors_per_cluster =
      static_cast<uint32_t>(std::max<uint64_t>(1, unit / std::max<uint32_t>(1, space.bytes_per_sector)));
  // The cluster counts stop at the 32-bit maximum instead of wrapping, so on a huge volume they
  // fall short of the 64-bit byte totals.
  space.total_clusters = static_cast<uint32_t>(std::min<uint64_t>(facts.f_blocks, UINT32_MAX));
  space.free_clusters = static_cast<uint32_t>(std::min<uint64_t>(facts.f_bfree, UINT32_MAX));
  return space;
}

std::optional<uint32_t> VolumeSerialOf(const std::string& path) {
  struct statvfs facts;
  if (statvfs(path.c_str(), &facts) != 0) return std::nullopt;
  // Keeps the low 32 bits of the file system id.
  return static_cast<uint32_t>(facts.f_fsid);
}

std::string VolumeLabelOf(const std::string& path) {
  const std::optional<MountFacts> mount = MountOf(path);
  if (!mount || mount->source.rfind("/dev/", 0) != 0) return {};
  const std::string device = RealPath(mount->source);
  if (device.empty()) return {};
  DIR* dir = opendir("/dev/disk/by-label");
  if (dir == nullptr) return {};
  std::string label;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Each entry is a link named after a label and pointing to a device, so both sides are
    // resolved and compared as real device paths.
    if (RealPath("/dev/disk/by-label/" + name) == device) {
      label = UnescapeHex(name);
      break;
    }
  }
  closedir(dir);
  return label;
}

// The file system type is tested before the device, so the order matters: iso9660 on a removable
// device is a CD-ROM, while ext4 there is removable and elsewhere fixed. Remote types must match a
// listed name exactly.
int DriveTypeOfMount(std::string_view type, bool removable_device) {
  static constexpr std::string_view kRemote[] = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
      "lustre", "davfs", "fuse.sshfs", "sshfs", "fuse.rclone", "fuse.davfs2", "fuse.glusterfs"};
  if (type.empty()) return kDriveUnknown;
  if (std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote)) {
    return kDriveRemote;
  }
  if (type == "iso9660" || type == "udf") return kDriveCdRom;
  if (type == "tmpfs" || type == "ramfs") return kDriveRamDisk;
  if (removable_device) return kDriveRemovable;
  return kDriveFixed;
}

int DriveTypeOf(const std::string& path) {
  // Checked first because MountOf also finds nothing for a missing path, which would then be
  // reported as unknown instead of having no root.
  if (!PathExists(path)) return kDriveNoRoot;
  const std::optional<MountFacts> mount = MountOf(path);
  if (!mount) return kDriveUnknown;
  return DriveTypeOfMount(mount->file_system_type, IsRemovableDevice(mount->source));
}

}  // namespace kolvo
