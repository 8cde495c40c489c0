#pragma once
// Where a program container lives: appended to a copy of the runtime (found
// through a patchable descriptor in the runtime's data), in a Windows
// executable's ".klvprg" section, or as a file of its own. Containers are
// mapped read-only and stay mapped for the whole run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo {

constexpr size_t kDescriptorMarkerSize = 16;

// Lives in the runtime's initialised data. A fresh runtime has offset and size
// 0; the builder patches both in the file's copy of these bytes.
struct EmbeddedDescriptor {
  uint8_t marker[kDescriptorMarkerSize];
  uint64_t container_offset;  // file offset of the appended container
  uint64_t container_size;
};
static_assert(sizeof(EmbeddedDescriptor) == 32);

// Appended containers start on this boundary so that they can be mapped
// straight from the file.
constexpr uint64_t kContainerAlignment = 4096;

// This process's own descriptor, read from memory.
EmbeddedDescriptor OwnDescriptor();

// The descriptor's position in an executable's bytes: the first occurrence of
// the marker with room for the whole descriptor; -1 when there is none.
int64_t FindDescriptor(const uint8_t* bytes, uint64_t size);

// Reads the descriptor at `position` (as found above).
EmbeddedDescriptor ReadDescriptor(const uint8_t* bytes, int64_t position);

// Writes offset and size into the descriptor of `executable`; false when it has none.
bool PatchDescriptor(std::vector<uint8_t>& executable, uint64_t container_offset,
                     uint64_t container_size);

// A runtime with the container embedded: the runtime's bytes (without any
// container it already carried), zero padding to the alignment, the container,
// and the descriptor pointing at it. False when the runtime has no descriptor.
bool MakeExecutable(const uint8_t* runtime, uint64_t runtime_size, const uint8_t* container,
                    uint64_t container_size, std::vector<uint8_t>* executable);

enum class ContainerSource {
  kNone,          // an executable without a (sound) container
  kEmbedded,      // a runtime copy with a patched descriptor
  kWindowsSection,  // a Windows executable's ".klvprg" section
  kBare,          // the file itself
};

struct ContainerLocation {
  ContainerSource source = ContainerSource::kNone;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Finds the container in a file's bytes. The range is always inside the file.
ContainerLocation LocateContainerInFile(const uint8_t* bytes, uint64_t size);

// The ".klvprg" section of a Windows executable, every offset checked
// against the file size; kNone when the file is no PE or lacks the section.
ContainerLocation LocateWindowsSection(const uint8_t* bytes, uint64_t size);

// A read-only mapping of a file or of a range of it.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  ~MappedFile();

  // The whole file; false when it cannot be opened or mapped. An empty file
  // maps to no bytes and succeeds.
  bool Open(const std::string& path);
  // `size` bytes from `offset`; false when the range is not inside the file.
  bool OpenRange(const std::string& path, uint64_t offset, uint64_t size);

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  void Close();

  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace kolvo
