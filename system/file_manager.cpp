/*
 * Gives programs one current read file and one current write file, both driven from the shared
 * state in Files. Typed reads come down to ReadFileByte or ReadFileBlock, which open the file
 * through OpenRead and refill the cache with FillCache. Typed writes come down to WriteFileByte,
 * which opens through OpenWrite and collects bytes until FlushWrites puts them on the disk.
 * Creating, deleting, copying, moving and reading attributes or times call CloseFiles first, so
 * they find those bytes written. Failures raise the shared error flag, which nothing here clears.
 */
#include "system/file_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/exit_routine.h"
#include "base/language.h"
#include "base/memory_manager.h"
#include "base/number_conversion.h"
#include "base/run_hooks.h"
#include "base/startup_state.h"
#include "host/code_page.h"
#include "host/file_names.h"
#include "host/file_system.h"
#include "host/host.h"
#include "input/message_loop.h"
#include "system/file_error.h"
#include "system/process_launch.h"

namespace kolvo {

// A descriptor of -1 means closed. The pending bytes belong at buffer_start and onwards, and there
// are some only while write_fd is open, because CloseFiles flushes before it closes.
FileManagerState Files;

namespace {

// Kept outside Files, so ResetFileManager leaves it set and the tick service is not registered a
// second time.
bool installed = false;

// The tick, the end of the run and every other way out close the files, so
// that pending bytes always reach the disk.
void Install() {
  if (installed) return;
  installed = true;
  RegisterTickService(TickStage::kFiles, FileManagerTick);
  RunHooks.close_files = CloseFiles;
  ExitFlushHook = CloseFiles;
}

TextValue Trimmed(const TextValue& name) {
  TextValue text = name;
  text.TrimLeft();
  text.TrimRight();
  return text;
}

bool EndsWithSeparator(const TextValue& name) {
  const uint8_t last = name.LastCharacter();
  return last == '\\' || last == '/';
}

bool OpenRead() {
  if (Files.read_fd >= 0) return true;
  if (Files.read_name.IsEmpty()) {
    SetFileError();
    return false;
  }
  const std::string path = HostFileName(Files.read_name);
  const int fd = path.empty() ? -1 : OpenFileForReading(path);
  if (fd < 0) {
    SetFileError();
    return false;
  }
  Install();
  Files.read_fd = fd;
  if (Files.read_cache == nullptr) {
    Files.read_cache = static_cast<uint8_t*>(memory::Allocate(kFileCacheSize));
  }
  Files.cache_length = 0;
  Files.idle = kFileIdleTicks;
  return true;
}

bool OpenWrite() {
  if (Files.write_fd >= 0) return true;
  // With nothing pending, the buffer starts where the next byte goes, even if the write position
  // was moved while the file was closed.
  if (Files.pending == 0) Files.buffer_start = Files.write_position;
  if (Files.write_name.IsEmpty()) {
    SetFileError();
    return false;
  }
  const std::string path = HostFileName(Files.write_name);
  const int fd = path.empty() ? -1 : OpenFileForWriting(path);
  if (fd < 0) {
    SetFileError();
    return false;
  }
  Install();
  Files.write_fd = fd;
  if (Files.write_buffer == nullptr) {
    Files.write_buffer = static_cast<uint8_t*>(memory::Allocate(kFileBufferSize));
  }
  Files.idle = kFileIdleTicks;
  return true;
}

// Fills the cache around the read position (the open read file's).
void FillCache() {
  // Position 100000 gives the start 84640 and covers the bytes up to 146079, so short steps
  // backwards hit the cache too. Below 15360 the start is held at 0.
  Files.cache_start = std::max<int64_t>(0, Files.read_position - kFileCacheLead);
  const int64_t got = ReadFileAt(Files.read_fd, Files.read_cache, kFileCacheSize, Files.cache_start);
  if (got < 0) {
    SetFileError();
    Files.cache_length = 0;
    return;
  }
  Files.cache_length = got;
}

// An empty cache has length 0, so every position misses; closing the file and a failed read both
// invalidate the cache this way.
bool InCache(int64_t position) {
  const int64_t d = position - Files.cache_start;
  return d >= 0 && d < Files.cache_length;
}

std::string Utf8Name(const TextValue& name) {
  return CodePageToUtf8(std::string_view(name.CStr(), static_cast<size_t>(name.Length())),
                        Language.code_page);
}

TextValue TextFromUtf8(const std::string& utf8) {
  const std::string bytes = Utf8ToCodePage(utf8, Language.code_page);
  return TextValue::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Half to even, as NumberToInt rounds, but on the whole double range.
double RoundHalfEven(double x) {
  // 2.5 gives 2 and 3.5 gives 4; -2.5 has the odd floor -3 and gives -2. An infinity has no usable
  // fraction, falls to the last line and comes back unchanged for the caller to clamp.
  const double floor = std::floor(x);
  const double fraction = x - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

std::string HostFileName(const TextValue& name) {
  const TextValue trimmed = Trimmed(name);
  const std::optional<std::string> path = HostPathOfCodePage(
      std::string_view(trimmed.CStr(), static_cast<size_t>(trimmed.Length())), Language.code_page);
  return path.value_or(std::string());
}

// ---- names, positions, closing ----------------------------------------------

void SetReadName(const TextValue& name) {
  // Closing must come first: OpenRead keeps using an open descriptor without looking at the name,
  // so the old file would go on being read under the new name.
  CloseFiles();
  Files.read_name = Trimmed(name);
  Files.read_position = 0;
}

void SetWriteName(const TextValue& name) {
  CloseFiles();
  Files.write_name = Trimmed(name);
  Files.write_position = 0;
  Files.buffer_start = 0;
}

void SetReadPosition(int64_t position) { Files.read_position = std::max<int64_t>(0, position); }
void SetWritePosition(int64_t position) { Files.write_position = std::max<int64_t>(0, position); }

void FlushWrites() {
  if (Files.pending > 0) {
    if (OpenWrite()) {
      if (!WriteFileAt(Files.write_fd, Files.write_buffer, Files.pending, Files.buffer_start)) {
        SetFileError();
      }
    }
  }
  // The bytes are dropped even when the write failed, so a failure raises the error flag once and
  // the same bytes are not tried again at each later call.
  Files.pending = 0;
  Files.buffer_start = Files.write_position;
}

// Names, positions and the allocated buffers stay. With both files closed this only empties the
// cache, so the hooks and the tick may call it at any time.
void CloseFiles() {
  if (Files.read_fd >= 0) {
    if (!CloseFile(Files.read_fd)) SetFileError();
    Files.read_fd = -1;
  }
  Files.cache_length = 0;
  if (Files.write_fd >= 0) {
    FlushWrites();
    // Bytes the system could not put on the disk show up at the close.
    if (!CloseFile(Files.write_fd)) SetFileError();
    Files.write_fd = -1;
  }
}

void FileManagerTick() {
  // One countdown serves both files: an access to either sets it back to 10, and the tenth tick
  // after the last access closes both. At 0 it rests until the next access.
  if (Files.idle > 0 && --Files.idle == 0) CloseFiles();
}

void ResetFileManager() {
  // The files are closed before the buffers are freed, because the flush still writes out of
  // write_buffer. The assignment then clears the freed pointers, so the next open allocates again.
  CloseFiles();
  memory::Free(Files.read_cache);
  memory::Free(Files.write_buffer);
  Files = FileManagerState();
}

// ---- reading ----------------------------------------------------------------

int32_t ReadFileByte() {
  if (!OpenRead()) return -1;
  Files.idle = kFileIdleTicks;
  // The old position is kept because the advance comes before the second cache test; that is why a
  // read past the end still moves on by one.
  const int64_t position = Files.read_position;
  if (!InCache(position)) FillCache();
  ++Files.read_position;
  if (!InCache(position)) {
    SetFileError();
    return -1;
  }
  return Files.read_cache[position - Files.cache_start];
}

int64_t ReadFileBlock(void* destination, int64_t n) {
  if (n <= 0 || !OpenRead()) return 0;
  Files.idle = kFileIdleTicks;
  auto* out = static_cast<uint8_t*>(destination);
  int64_t done = 0;
  // For 100000 bytes from position 0 of a long enough file, the first round copies 61440. The
  // refill then starts at 46080, and the second round copies the remaining 38560 from offset
  // 15360.
  while (done < n) {
    if (!InCache(Files.read_position)) FillCache();
    if (!InCache(Files.read_position)) {
      SetFileError();
      break;
    }
    const int64_t offset = Files.read_position - Files.cache_start;
    const int64_t chunk = std::min(n - done, Files.cache_length - offset);
    std::memcpy(out + done, Files.read_cache + offset, static_cast<size_t>(chunk));
    done += chunk;
    Files.read_position += chunk;
  }
  return done;
}

int64_t ReadFileInteger(int bytes, bool is_signed) {
  uint64_t value = 0;
  for (int k = 0; k < bytes; ++k) {
    const int32_t byte = ReadFileByte();
    // Skips the -1 of a failed read, whose set bits would otherwise fill the upper bytes.
    if (byte > 0) value |= static_cast<uint64_t>(byte) << (8 * k);
  }
  // For the one byte 0xFE the sign bit is 0x80, and the mask sets all bits above the low 8, giving
  // -2. Eight bytes already fill the result.
  if (is_signed && bytes < 8) {
    const uint64_t sign = uint64_t{1} << (8 * bytes - 1);
    if ((value & sign) != 0) value |= ~((sign << 1) - 1);
  }
  return static_cast<int64_t>(value);
}

float ReadFileFloat32() {
  const uint32_t bits = static_cast<uint32_t>(ReadFileInteger(4, false));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double ReadFileFloat64() {
  const uint64_t bits = static_cast<uint64_t>(ReadFileInteger(8, false));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TextValue ReadFileTextZero() {
  TextValue text;
  uint8_t chunk[256];
  int32_t used = 0;
  for (;;) {
    const int32_t byte = ReadFileByte();
    if (byte <= 0) break;
    chunk[used++] = static_cast<uint8_t>(byte);
    if (used == sizeof chunk) {
      text.AppendBytes(chunk, used);
      used = 0;
    }
  }
  text.AppendBytes(chunk, used);
  return text;
}

TextValue ReadFileLine() {
  TextValue text;
  uint8_t chunk[256];
  int32_t used = 0;
  int32_t end = 0;
  for (;;) {
    end = ReadFileByte();
    if (end <= 0 || end == '\r' || end == '\n') break;
    chunk[used++] = static_cast<uint8_t>(end);
    if (used == sizeof chunk) {
      text.AppendBytes(chunk, used);
      used = 0;
    }
  }
  text.AppendBytes(chunk, used);
  if (end == '\r' || end == '\n') {
    // For "a", LF, LF, "b" the byte after the first LF is no CR, so the position steps back and
    // the next call returns an empty line. Past the end of the file the step undoes the failed
    // read's advance.
    const int32_t partner = end == '\r' ? '\n' : '\r';
    if (ReadFileByte() != partner) Files.read_position = std::max<int64_t>(0, Files.read_position - 1);
  }
  return text;
}

TextValue ReadFileTextFixed() {
  const int64_t length = std::max<int32_t>(1, Files.text_length);
  TextValue text;
  if (!OpenRead()) return text;
  // What lies past the end reads as 0, so as spaces that the trimming
  // removes again: only the bytes that exist need room.
  const int64_t start = Files.read_position;
  // A failed size query is negative, and the clamp makes it 0 bytes available. With 100 bytes in
  // the file, position 95 and text length 10, 5 bytes are read, the error flag is set and the
  // position ends at 105.
  const int64_t size = OpenFileSize(Files.read_fd);
  const int64_t available = std::clamp<int64_t>(size - start, 0, length);
  if (available > 0) {
    text.SetLength(static_cast<int32_t>(available));
    const int64_t got = ReadFileBlock(text.WritableData(), available);
    if (got < available) text.SetLength(static_cast<int32_t>(got));
  }
  Files.idle = kFileIdleTicks;
  if (available < length) SetFileError();
  // Counted from the start and not from what was read, so records of fixed length keep their
  // spacing even at the end of the file.
  Files.read_position = start + length;
  uint8_t* bytes = text.WritableData();
  for (int32_t k = 0; k < text.Length(); ++k) {
    if (bytes[k] == 0) bytes[k] = ' ';
  }
  int32_t kept = text.Length();
  while (kept > 0 && bytes[kept - 1] == ' ') --kept;
  text.SetLength(kept);
  return text;
}

int64_t ReadFileSize() {
  // The two names may mean one file, and its pending bytes must count in the size.
  FlushWrites();
  if (!OpenRead()) return -1;
  const int64_t size = OpenFileSize(Files.read_fd);
  if (size < 0) SetFileError();
  return size;
}

bool ReadFileStream::Seek(int64_t position) {
  if (position < 0) return false;
  Files.read_position = position;
  return true;
}

bool WriteFileStream::Seek(int64_t position) {
  if (position < 0) return false;
  Files.write_position = position;
  return true;
}

// ---- writing ----------------------------------------------------------------

bool WriteFileByte(uint8_t byte) {
  if (!OpenWrite()) return false;
  Files.idle = kFileIdleTicks;
  // A byte may overwrite a pending one or follow directly after the last. With buffer_start 100
  // and pending 10, positions 100 to 110 fit, and only 110 makes the run longer. 99 lies before it
  // and 111 would leave a gap, so either writes the run out first, as a full buffer does.
  const int64_t d = Files.write_position - Files.buffer_start;
  if (d >= 0 && d <= Files.pending && d < kFileBufferSize) {
    Files.write_buffer[d] = byte;
    Files.pending = std::max(Files.pending, d + 1);
  } else {
    FlushWrites();
    Files.buffer_start = Files.write_position;
    Files.write_buffer[0] = byte;
    Files.pending = 1;
  }
  ++Files.write_position;
  return true;
}

bool WriteFileBlock(const void* source, int64_t n) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  for (int64_t k = 0; k < n; ++k) {
    if (!WriteFileByte(bytes[k])) return false;
  }
  return true;
}

void WriteFileInteger(double x, int bytes, bool is_signed) {
  int64_t value;
  if (bytes == 4 && !is_signed) {
    // The NaN test comes first, because clamping keeps a NaN and casting one to an integer is
    // undefined.
    value = std::isnan(x) ? 0 : static_cast<int64_t>(std::clamp(RoundHalfEven(x), 0.0, 4294967295.0));
  } else {
    const int64_t low = is_signed ? -(int64_t{1} << (8 * bytes - 1)) : 0;
    const int64_t high = is_signed ? (int64_t{1} << (8 * bytes - 1)) - 1
                                   : (int64_t{1} << (8 * bytes)) - 1;
    value = std::clamp<int64_t>(NumberToInt(x), low, high);
  }
  for (int k = 0; k < bytes; ++k) {
    if (!WriteFileByte(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k)))) return;
  }
}

// The float nearest to x, as the processor's conversion gives it; done by
// hand beyond the float range, where the language leaves the cast undefined.
float NearestFloat(double x) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr double kHalfStep = 0x1p103;  // half the distance to the next power
  if (!std::isfinite(x) || std::fabs(x) <= kLargest) return static_cast<float>(x);
  // The largest float is 2^128 - 2^104, so the midpoint to 2^128 lies 2^103 above it. Below the
  // midpoint the largest float is nearest; from it on the result is infinity, as for 3.5e38.
  const float limit = std::fabs(x) < kLargest + kHalfStep ? std::numeric_limits<float>::max()
                                                           : std::numeric_limits<float>::infinity();
  return x < 0 ? -limit : limit;
}

void WriteFileFloat32(double x) {
  const float value = NearestFloat(x);
  uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  WriteFileBlock(bytes, sizeof bytes);
}

void WriteFileFloat64(double x) {
  uint8_t bytes[8];
  std::memcpy(bytes, &x, sizeof bytes);
  WriteFileBlock(bytes, sizeof bytes);
}

void WriteFileTextZero(const TextValue& text) {
  if (WriteFileBlock(text.Data(), text.Length())) WriteFileByte(0);
}

void WriteFileLine(const TextValue& text) {
  static constexpr uint8_t kLineEnd[] = {'\r', '\n'};
  if (WriteFileBlock(text.Data(), text.Length())) WriteFileBlock(kLineEnd, 2);
}

void WriteFileTextFixed(const TextValue& text) {
  const int32_t length = std::max<int32_t>(1, Files.text_length);
  // With a text length of 8, "abc" is followed by five spaces, and a text of ten bytes is cut to
  // its first eight.
  const int32_t from_text = std::min(length, text.Length());
  if (!WriteFileBlock(text.Data(), from_text)) return;
  for (int32_t k = from_text; k < length; ++k) {
    if (!WriteFileByte(' ')) return;
  }
}

void SetWriteFileSize(int64_t size) {
  // Pending bytes go out before the size is set, since a later flush of them could make the file
  // longer again.
  CloseFiles();
  if (!OpenWrite()) return;
  if (!SetOpenFileSize(Files.write_fd, std::max<int64_t>(0, size))) SetFileError();
}

// ---- whole files ------------------------------------------------------------

bool CreateFileNamed(const TextValue& name) {
  CloseFiles();
  const TextValue trimmed = Trimmed(name);
  if (trimmed.IsEmpty() || EndsWithSeparator(trimmed)) {
    SetFileError();
    return false;
  }
  std::string path = HostFileName(trimmed);
  if (!path.empty() && CreateOrTruncateFile(path)) return true;
  if (path.empty() || !PathExists(path)) {
    // The directories above it may be missing.
    const int32_t last = std::max(trimmed.FindLastCharacter('\\'), trimmed.FindLastCharacter('/'));
    // For "data\logs\a.txt" the last separator is at 9, so "data\logs" is created. At 0 only the
    // root lies above the file.
    if (last > 0) {
      CreateDirectoryPath(std::string_view(trimmed.CStr(), static_cast<size_t>(last)));
      path = HostFileName(trimmed);
      if (!path.empty() && CreateOrTruncateFile(path)) return true;
    }
  } else if (!PathIsDirectory(path)) {
    return true;
  }
  SetFileError();
  return false;
}

bool CreateDirectoryNamed(const TextValue& name) {
  CloseFiles();
  const TextValue trimmed = Trimmed(name);
  if (trimmed.IsEmpty() ||
      !CreateDirectoryPath(std::string_view(trimmed.CStr(), static_cast<size_t>(trimmed.Length())))) {
    SetFileError();
    return false;
  }
  return true;
}

bool DeleteFileNamed(const TextValue& name) {
  CloseFiles();
  const std::string path = HostFileName(name);
  if (path.empty() || !DeletePath(path)) {
    SetFileError();
    return false;
  }
  return true;
}

bool FileNameExists(const TextValue& name) {
  const TextValue trimmed = Trimmed(name);
  const uint8_t* p = trimmed.Data();
  const int32_t n = trimmed.Length();
  const bool drive_form = (n == 2 || (n == 3 && (p[2] == '\\' || p[2] == '/'))) && p[1] == ':' &&
                          ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  if (drive_form) {
    // Clearing bit 0x20 makes the letter upper case: "c:" gives letter 2, so bit 2 of the drive
    // mask is tested.
    const int letter = (p[0] & ~0x20) - 'A';
    if ((LogicalDrives() & (uint32_t{1} << letter)) == 0) return false;
    // For "C:" it is enough that the drive exists; "C:\" also needs a readable folder.
    if (n == 2) return true;
    const std::optional<std::string> folder = DriveFolder(static_cast<char>(p[0]));
    return folder && DirectoryIsReadable(*folder);
  }
  if (n == 0) return false;
  // The name goes to the search as a pattern, so "*.txt" exists when at least one name matches.
  return !FindFiles(Utf8Name(trimmed)).empty();
}

namespace {

bool WholeFileTransfer(bool (*transfer)(const std::string&, const std::string&)) {
  CloseFiles();
  if (Files.read_name.IsEmpty() || Files.write_name.IsEmpty()) {
    SetFileError();
    return false;
  }
  Files.read_position = 0;
  Files.write_position = 0;
  Files.buffer_start = 0;
  const std::string from = HostFileName(Files.read_name);
  const std::string to = HostFileName(Files.write_name);
  if (from.empty() || to.empty() || !transfer(from, to)) {
    SetFileError();
    return false;
  }
  return true;
}

std::optional<FileFacts> ReadFileFacts() {
  CloseFiles();
  if (Files.read_name.IsEmpty()) {
    SetFileError();
    return std::nullopt;
  }
  const std::string path = HostFileName(Files.read_name);
  std::optional<FileFacts> facts = path.empty() ? std::nullopt : FactsOf(path);
  if (!facts) SetFileError();
  return facts;
}

}  // namespace

bool CopyReadFileToWriteName() { return WholeFileTransfer(CopyFileNoOverwrite); }
bool MoveReadFileToWriteName() { return WholeFileTransfer(MovePathNoOverwrite); }

bool ReadFileHasAttribute(int code) {
  const std::optional<FileFacts> facts = ReadFileFacts();
  if (!facts) return false;
  switch (code) {
    case 454: return facts->read_only;
    case 455: return facts->hidden;
    case 457: return facts->directory;
    default: return false;  // system, archive, temporary, compressed, offline
  }
}

double ReadFileTime(int code) {
  const std::optional<FileFacts> facts = ReadFileFacts();
  if (!facts) return 0;
  const int64_t universal = code == 462   ? facts->creation_time
                            : code == 463 ? facts->access_time
                                          : facts->write_time;
  // The times count 10000000 units to the second, so the offset is scaled to them and the result
  // is in seconds: 36000000000 with an offset of 3600 gives 7200.
  const int64_t offset = CurrentHost().LocalTimeOffsetSeconds() * 10000000;
  return static_cast<double>(std::max<int64_t>(0, universal + offset)) * 1e-7;
}

// ---- the current directory's volume -------------------------------------------

namespace {

double DiskFigure(bool free) {
  const std::optional<DiskSpace> space = DiskSpaceOf(CurrentDirectoryPath());
  if (!space) {
    SetFileError();
    return 0;
  }
  if (Startup.disk_free_space_query) {
    return static_cast<double>(free ? space->free_bytes : space->total_bytes);
  }
  // The old query's product, in 32 bits as it was computed.
  const uint32_t clusters = free ? space->free_clusters : space->total_clusters;
  return static_cast<double>(space->sectors_per_cluster * space->bytes_per_sector * clusters);
}

}  // namespace

double DiskTotalBytes() { return DiskFigure(false); }
double DiskFreeBytes() { return DiskFigure(true); }

double VolumeSerialNumber() {
  const std::optional<uint32_t> serial = VolumeSerialOf(CurrentDirectoryPath());
  if (!serial) {
    SetFileError();
    return 0;
  }
  return static_cast<double>(*serial);
}

TextValue VolumeLabel() { return TextFromUtf8(VolumeLabelOf(CurrentDirectoryPath())); }

int32_t CurrentDriveType() { return DriveTypeOf(CurrentDirectoryPath()); }

TextValue FileList(const TextValue& patterns) {
  TextValue all = Trimmed(patterns);
  if (all.IsEmpty()) all = TextValue::FromString("*.*");
  TextValue result;
  int32_t start = 0;
  // Letting start reach the length handles the part after the last ";" too. "*.txt; *.ini" gives
  // "*.txt" and, trimmed, "*.ini"; a name that matches two patterns is listed twice.
  while (start <= all.Length()) {
    int32_t end = start;
    while (end < all.Length() && all.CharacterAt(end) != ';') ++end;
    const TextValue pattern = Trimmed(all.Mid(start, end - start));
    start = end + 1;
    if (pattern.IsEmpty()) continue;
    for (const std::string& name : FindFiles(Utf8Name(pattern))) {
      result.Append(TextFromUtf8(name));
      result.AppendBytes("\r\n", 2);
    }
  }
  return result;
}

}  // namespace kolvo
