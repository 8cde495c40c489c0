#pragma once
// A small sequential byte stream with a position, so that readers and
// writers of file formats (the sprite file) work on memory and on files
// alike; the file manager plugs its own files in through this interface.
#include <cstdint>
#include <cstdio>

namespace kolvo {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to n bytes; returns how many were read (fewer at the end).
  virtual int64_t Read(void* dst, int64_t n) = 0;
  // Writes n bytes; returns how many were written.
  virtual int64_t Write(const void* src, int64_t n) = 0;
  virtual int64_t Position() const = 0;
  // False (position unchanged) for a negative position or a failed seek.
  virtual bool Seek(int64_t position) = 0;
  // Total size in bytes, or -1 when unknown.
  virtual int64_t Size() const = 0;
};

// Over bytes in memory. A read-only stream views the caller's bytes; a
// writable stream keeps its own buffer (through the memory manager), grows
// as it is written past its end, and zero-fills any gap a seek leaves.
class MemoryByteStream : public ByteStream {
 public:
  MemoryByteStream();  // empty and writable
  MemoryByteStream(const uint8_t* data, int64_t size);  // read-only view
  ~MemoryByteStream() override;
  MemoryByteStream(const MemoryByteStream&) = delete;
  MemoryByteStream& operator=(const MemoryByteStream&) = delete;

  int64_t Read(void* dst, int64_t n) override;
  int64_t Write(const void* src, int64_t n) override;
  int64_t Position() const override { return position_; }
  bool Seek(int64_t position) override;
  int64_t Size() const override { return size_; }

  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_ = nullptr;
  uint8_t* owned_ = nullptr;  // the writable buffer; null for a view
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
};

// Over a file of the file system. Unbuffered, so that what is written is in
// the file at once and the position is the file's own.
class FileByteStream : public ByteStream {
 public:
  enum class Mode { kRead, kReadWrite, kCreate };  // kCreate truncates
  FileByteStream(const char* path, Mode mode);
  ~FileByteStream() override;
  FileByteStream(const FileByteStream&) = delete;
  FileByteStream& operator=(const FileByteStream&) = delete;

  bool is_open() const { return file_ != nullptr; }
  int64_t Read(void* dst, int64_t n) override;
  int64_t Write(const void* src, int64_t n) override;
  int64_t Position() const override;
  bool Seek(int64_t position) override;
  int64_t Size() const override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace kolvo
