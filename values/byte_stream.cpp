/*
 * Implements the byte stream over memory and over C files. In memory the position may lie past the
 * end: reads there give nothing, and the next write fills the gap. A file that could not be opened
 * leaves a stream whose calls do no work and return 0, false or, for the size, -1.
 */
#include "values/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "base/memory_manager.h"

namespace kolvo {

MemoryByteStream::MemoryByteStream() = default;

// A negative size counts as empty.
MemoryByteStream::MemoryByteStream(const uint8_t* data, int64_t size)
    : data_(data), size_(std::max<int64_t>(size, 0)) {}

MemoryByteStream::~MemoryByteStream() { memory::Free(owned_); }

int64_t MemoryByteStream::Read(void* dst, int64_t n) {
  if (n <= 0 || position_ >= size_) return 0;
  const int64_t count = std::min(n, size_ - position_);
  std::memcpy(dst, data_ + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t MemoryByteStream::Write(const void* src, int64_t n) {
  if (n <= 0) return 0;
  if (data_ != nullptr && owned_ == nullptr) return 0;  // a read-only view
  const int64_t end = position_ + n;
  if (end > capacity_) {
    // Doubling keeps many small writes cheap: the first 10 bytes allocate 4096, and a write ending
    // at 5000 then grows that to 8192. A write ending at 10000 would get exactly that.
    const int64_t capacity = std::max(end, std::max<int64_t>(capacity_ * 2, 4096));
    owned_ = static_cast<uint8_t*>(memory::Resize(owned_, capacity));
    capacity_ = capacity;
    // Resizing may move the buffer, so the read pointer has to follow it.
    data_ = owned_;
  }
  if (position_ > size_) std::memset(owned_ + size_, 0, static_cast<size_t>(position_ - size_));
  std::memcpy(owned_ + position_, src, static_cast<size_t>(n));
  position_ = end;
  // Overwriting bytes inside the stream must not shorten it.
  size_ = std::max(size_, end);
  return n;
}

bool MemoryByteStream::Seek(int64_t position) {
  if (position < 0) return false;
  position_ = position;
  return true;
}

FileByteStream::FileByteStream(const char* path, Mode mode) {
  // "r+b" needs an existing file, while "w+b" creates one or empties it.
  const char* how = mode == Mode::kRead ? "rb" : mode == Mode::kReadWrite ? "r+b" : "w+b";
  file_ = std::fopen(path, how);
  // Buffering can only be changed before the first operation on the file.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileByteStream::~FileByteStream() {
  if (file_ != nullptr) std::fclose(file_);
}

int64_t FileByteStream::Read(void* dst, int64_t n) {
  if (file_ == nullptr || n <= 0) return 0;
  // A read after a write needs a positioning call in between.
  std::fseek(file_, 0, SEEK_CUR);
  return static_cast<int64_t>(std::fread(dst, 1, static_cast<size_t>(n), file_));
}

int64_t FileByteStream::Write(const void* src, int64_t n) {
  if (file_ == nullptr || n <= 0) return 0;
  // A write after a read needs the same positioning call as the reverse.
  std::fseek(file_, 0, SEEK_CUR);
  return static_cast<int64_t>(std::fwrite(src, 1, static_cast<size_t>(n), file_));
}

int64_t FileByteStream::Position() const {
  if (file_ == nullptr) return 0;
  return static_cast<int64_t>(std::ftell(file_));
}

bool FileByteStream::Seek(int64_t position) {
  if (file_ == nullptr || position < 0) return false;
  return std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

// Measures by seeking to the end, then returns to the old position so that the next read or write
// is not displaced.
int64_t FileByteStream::Size() const {
  if (file_ == nullptr) return -1;
  const long here = std::ftell(file_);
  if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return static_cast<int64_t>(end);
}

}  // namespace kolvo
