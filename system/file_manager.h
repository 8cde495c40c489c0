#pragma once
// The file manager: one current file for reading and one for writing, each
// named by a text and with a byte position of its own. Files open on demand
// at the first access and close by themselves after ten ticks without one,
// before every whole-file operation and at the end of the run; positions
// survive the closing, so the next access reopens the file and goes on
// where it stood. Reads go through a 61440-byte cache that starts 15360
// bytes before the position that missed; writes collect in a 61440-byte
// buffer of consecutive bytes that is written out when a write leaves it.
// Failures never stop the program: they set the file error flag.
//
// Names are 8-bit texts in the current code page, Windows names as
// host/file_names.h maps them.
#include <cstdint>
#include <string>

#include "values/byte_stream.h"
#include "values/text_value.h"

namespace kolvo {

constexpr int32_t kFileCacheSize = 61440;
constexpr int32_t kFileCacheLead = 15360;
constexpr int32_t kFileBufferSize = 61440;
constexpr int32_t kFileIdleTicks = 10;

struct FileManagerState {
  TextValue read_name;
  TextValue write_name;
  int read_fd = -1;
  int64_t read_position = 0;
  uint8_t* read_cache = nullptr;  // allocated at the first open, then kept
  int64_t cache_start = 0;
  int64_t cache_length = 0;
  int write_fd = -1;
  int64_t write_position = 0;
  uint8_t* write_buffer = nullptr;
  int64_t buffer_start = 0;
  int64_t pending = 0;
  int32_t idle = 0;
  int32_t text_length = 1;
};
extern FileManagerState Files;

// ---- names, positions, closing ----
// Trims the name, closes both files and puts the renamed file's position at 0.
void SetReadName(const TextValue& name);
void SetWriteName(const TextValue& name);
void SetReadPosition(int64_t position);   // negative: 0
void SetWritePosition(int64_t position);
// Closes both files (the write file flushed first).
void CloseFiles();
// Writes the pending bytes; a failure sets the error flag.
void FlushWrites();
// The tick's part: counts the idle ticks down and closes at 0.
void FileManagerTick();
// Everything back to the start-up state, files closed (tests).
void ResetFileManager();

// ---- reading at the read position ----
// One byte, -1 when it could not be read (past the end the position still
// advances and the error flag is set; an unopenable file does not advance).
int32_t ReadFileByte();
// Up to n bytes, fewer at the end of the file (then the error flag is set);
// the position advances by the bytes read.
int64_t ReadFileBlock(void* destination, int64_t n);
// Little-endian values of `bytes` bytes, unsigned or sign-extended from
// the top bit; bytes that cannot be read count as 0.
int64_t ReadFileInteger(int bytes, bool is_signed);
float ReadFileFloat32();
double ReadFileFloat64();
TextValue ReadFileTextZero();   // up to a 0 byte, which is consumed
TextValue ReadFileLine();       // up to CR, LF or 0; CR LF and LF CR are one line end
TextValue ReadFileTextFixed();  // text-length bytes, 0 as space, trailing spaces removed
// The read file's size after the pending writes went out; -1 on failure.
int64_t ReadFileSize();

// ---- writing at the write position ----
// False when the write file cannot be opened (nothing is written then).
bool WriteFileByte(uint8_t byte);
bool WriteFileBlock(const void* source, int64_t n);
// NumberToInt of x saturated to the range of a `bytes`-byte integer, written
// little-endian. The unsigned 32-bit form rounds to 64 bits first, so that
// its whole range can be reached.
void WriteFileInteger(double x, int bytes, bool is_signed);
void WriteFileFloat32(double x);
void WriteFileFloat64(double x);
void WriteFileTextZero(const TextValue& text);
void WriteFileLine(const TextValue& text);
void WriteFileTextFixed(const TextValue& text);
// Closes both files, opens the write file and ends it at `size` (negative: 0).
void SetWriteFileSize(int64_t size);

// ---- whole files (names trimmed; both files closed first) ----
bool CreateFileNamed(const TextValue& name);
bool CreateDirectoryNamed(const TextValue& name);
bool DeleteFileNamed(const TextValue& name);
bool FileNameExists(const TextValue& name);
bool CopyReadFileToWriteName();
bool MoveReadFileToWriteName();

// The read file's attributes, by the element's number (454 read-only to 461
// offline); false with the error flag when it is not found.
bool ReadFileHasAttribute(int code);
// Creation (462), last access (463), last write (464) time of the read file
// as local date-time numbers; 0 with the error flag when not found.
double ReadFileTime(int code);

// ---- the current directory's volume ----
double DiskTotalBytes();
double DiskFreeBytes();
double VolumeSerialNumber();
TextValue VolumeLabel();
int32_t CurrentDriveType();
// The names matching the patterns of `patterns` (";"-separated; empty: "*.*"),
// each followed by CR LF.
TextValue FileList(const TextValue& patterns);

// The read file and the write file as byte streams at their positions (the
// sprite file reader and writer use them).
class ReadFileStream : public ByteStream {
 public:
  int64_t Read(void* dst, int64_t n) override { return ReadFileBlock(dst, n); }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Position() const override { return Files.read_position; }
  bool Seek(int64_t position) override;
  int64_t Size() const override { return ReadFileSize(); }
};
class WriteFileStream : public ByteStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* src, int64_t n) override { return WriteFileBlock(src, n) ? n : 0; }
  int64_t Position() const override { return Files.write_position; }
  bool Seek(int64_t position) override;
  int64_t Size() const override { return -1; }
};

// The host path of a program's file name (trimmed), empty when it names a
// drive the table does not have.
std::string HostFileName(const TextValue& name);

}  // namespace kolvo
