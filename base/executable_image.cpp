#include "base/executable_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "base/little_endian.h"

namespace kolvo {

namespace {

// The one copy of the marker in the runtime. Volatile so that reads are never
// folded into the zero values it starts with (the file copy gets patched);
// searches take the marker from here instead of a second literal.
[[gnu::used]] volatile EmbeddedDescriptor embedded_descriptor = {
    {0x8B, 'K', 'L', 'V', 'P', 'R', 'G', '-', 'E', 'M', 'B', 'E', 'D', 0x0D, 0x0A, 0x1A},
    0,
    0,
};

constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint8_t kSectionName[8] = {'.', 'k', 'l', 'v', 'p', 'r', 'g', 0};
constexpr uint64_t kPeHeaderPointer = 0x3C;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;

bool StartsWith(const uint8_t* bytes, uint64_t size, const uint8_t* prefix, uint64_t n) {
  return size >= n && std::memcmp(bytes, prefix, n) == 0;
}

}  // namespace

EmbeddedDescriptor OwnDescriptor() {
  EmbeddedDescriptor copy;
  for (size_t i = 0; i < kDescriptorMarkerSize; ++i) copy.marker[i] = embedded_descriptor.marker[i];
  copy.container_offset = embedded_descriptor.container_offset;
  copy.container_size = embedded_descriptor.container_size;
  return copy;
}

int64_t FindDescriptor(const uint8_t* bytes, uint64_t size) {
  if (bytes == nullptr || size < sizeof(EmbeddedDescriptor)) return -1;
  const EmbeddedDescriptor own = OwnDescriptor();
  const std::string_view haystack(reinterpret_cast<const char*>(bytes),
                                  static_cast<size_t>(size - sizeof(EmbeddedDescriptor) +
                                                      kDescriptorMarkerSize));
  const std::string_view marker(reinterpret_cast<const char*>(own.marker), kDescriptorMarkerSize);
  const size_t position = haystack.find(marker);
  return position == std::string_view::npos ? -1 : static_cast<int64_t>(position);
}

EmbeddedDescriptor ReadDescriptor(const uint8_t* bytes, int64_t position) {
  EmbeddedDescriptor descriptor;
  const uint8_t* p = bytes + position;
  std::memcpy(descriptor.marker, p, kDescriptorMarkerSize);
  descriptor.container_offset = ReadU64(p + kDescriptorMarkerSize);
  descriptor.container_size = ReadU64(p + kDescriptorMarkerSize + 8);
  return descriptor;
}

bool PatchDescriptor(std::vector<uint8_t>& executable, uint64_t container_offset,
                     uint64_t container_size) {
  const int64_t position = FindDescriptor(executable.data(), executable.size());
  if (position < 0) return false;
  uint8_t* p = executable.data() + position + kDescriptorMarkerSize;
  WriteU64(p, container_offset);
  WriteU64(p + 8, container_size);
  return true;
}

bool MakeExecutable(const uint8_t* runtime, uint64_t runtime_size, const uint8_t* container,
                    uint64_t container_size, std::vector<uint8_t>* executable) {
  const int64_t position = FindDescriptor(runtime, runtime_size);
  if (position < 0) return false;
  // A runtime that already carries a container keeps only its own bytes.
  uint64_t kept = runtime_size;
  const EmbeddedDescriptor existing = ReadDescriptor(runtime, position);
  if (existing.container_size != 0 &&
      existing.container_offset >= static_cast<uint64_t>(position) + sizeof(EmbeddedDescriptor) &&
      existing.container_offset <= runtime_size) {
    kept = existing.container_offset;
  }
  const uint64_t offset = (kept + kContainerAlignment - 1) / kContainerAlignment * kContainerAlignment;
  executable->assign(runtime, runtime + kept);
  executable->resize(offset, 0);
  if (container_size != 0) executable->insert(executable->end(), container, container + container_size);
  return PatchDescriptor(*executable, offset, container_size);
}

ContainerLocation LocateWindowsSection(const uint8_t* bytes, uint64_t size) {
  const ContainerLocation none;
  if (bytes == nullptr || size < kPeHeaderPointer + 4 || bytes[0] != 'M' || bytes[1] != 'Z') {
    return none;
  }
  const uint64_t pe = ReadU32(bytes + kPeHeaderPointer);
  if (pe + 4 + kCoffHeaderSize > size) return none;
  if (std::memcmp(bytes + pe, "PE\0\0", 4) != 0) return none;
  const uint8_t* coff = bytes + pe + 4;
  const uint32_t section_count = ReadU16(coff + 2);
  const uint64_t optional_size = ReadU16(coff + 16);
  const uint64_t table = pe + 4 + kCoffHeaderSize + optional_size;
  for (uint32_t i = 0; i < section_count; ++i) {
    const uint64_t header = table + i * kSectionHeaderSize;
    if (header + kSectionHeaderSize > size) return none;
    const uint8_t* section = bytes + header;
    if (std::memcmp(section, kSectionName, sizeof(kSectionName)) != 0) continue;
    const uint64_t virtual_size = ReadU32(section + 8);
    const uint64_t raw_size = ReadU32(section + 16);
    const uint64_t raw_pointer = ReadU32(section + 20);
    // The file's raw data is padded to the file alignment; the virtual size is
    // the container's own length whenever it is given and fits.
    const uint64_t length = virtual_size != 0 && virtual_size <= raw_size ? virtual_size : raw_size;
    if (raw_pointer > size || length > size - raw_pointer) return none;
    return {ContainerSource::kWindowsSection, raw_pointer, length};
  }
  return none;
}

ContainerLocation LocateContainerInFile(const uint8_t* bytes, uint64_t size) {
  if (bytes == nullptr) return {};
  if (StartsWith(bytes, size, kElfMagic, sizeof(kElfMagic))) {
    const int64_t position = FindDescriptor(bytes, size);
    if (position < 0) return {};
    const EmbeddedDescriptor descriptor = ReadDescriptor(bytes, position);
    if (descriptor.container_size == 0 || descriptor.container_offset > size ||
        descriptor.container_size > size - descriptor.container_offset) {
      return {};
    }
    return {ContainerSource::kEmbedded, descriptor.container_offset, descriptor.container_size};
  }
  if (size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return LocateWindowsSection(bytes, size);
  return {ContainerSource::kBare, 0, size};
}

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapping_size_ = std::exchange(other.mapping_size_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (mapping_ != nullptr) munmap(mapping_, mapping_size_);
  mapping_ = nullptr;
  mapping_size_ = 0;
  data_ = nullptr;
  size_ = 0;
}

bool MappedFile::Open(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return OpenRange(path, 0, static_cast<uint64_t>(info.st_size));
}

bool MappedFile::OpenRange(const std::string& path, uint64_t offset, uint64_t size) {
  Close();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  if (offset > file_size || size > file_size - offset) {
    close(fd);
    return false;
  }
  if (size == 0) {
    close(fd);
    return true;
  }
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t start = offset / page * page;
  const uint64_t lead = offset - start;
  const size_t length = static_cast<size_t>(size + lead);
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
  close(fd);
  if (mapping == MAP_FAILED) return false;
  mapping_ = mapping;
  mapping_size_ = length;
  data_ = static_cast<const uint8_t*>(mapping) + lead;
  size_ = size;
  return true;
}

}  // namespace kolvo
