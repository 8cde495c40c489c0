#pragma once
// Errors of the builder: a message with the source position it refers to.
// main() prints them as "file:line:column: message".
#include <stdexcept>
#include <string>

namespace kolvo::builder {

struct SourcePos {
  int line = 0;    // 1-based; 0 when the error has no position in a source
  int column = 0;  // 1-based, counted in characters
};

class BuildError : public std::runtime_error {
 public:
  BuildError(std::string file, SourcePos pos, const std::string& message)
      : std::runtime_error(message), file_(std::move(file)), pos_(pos) {}

  const std::string& file() const { return file_; }
  SourcePos pos() const { return pos_; }
  // "file:line:column: message", or "file: message" without a position.
  std::string Describe() const;

 private:
  std::string file_;
  SourcePos pos_;
};

}  // namespace kolvo::builder
