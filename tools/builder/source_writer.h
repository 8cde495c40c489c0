#pragma once
// A container back to a source: the record form (record_source.h) that keeps
// every record where the container had it, with the pictures as PNG, the
// sounds as WAV and the music as MIDI files beside it. Building the written
// source gives the container again, byte for byte.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kolvo::builder {

// What a damaged container is refused with.
class SourceWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WrittenSource {
  std::string source;  // the .kls text
  // Asset files, by path relative to the source's folder.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

// `name` is the program's name (assets go into NAME-assets/); `origin` is
// named in the source's first comment. Throws SourceWriteError.
WrittenSource WriteSource(const uint8_t* container, size_t size, const std::string& name,
                          const std::string& origin);

// `program` is a container file, a Kolvo executable or a Windows executable;
// writes DIR/NAME.kls (NAME: the file's name without folder and extension)
// and its assets, or nothing at all. False with `error` set.
bool WriteSourceFromFile(const std::string& program, const std::string& dir, std::string* written,
                         std::string* error);

}  // namespace kolvo::builder
