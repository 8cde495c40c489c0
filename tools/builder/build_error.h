#pragma once
// Errors of the builder: a message with the source position it refers to.
// main() prints them as "file:line:column: message", one line each.
#include <stdexcept>
#include <string>
#include <vector>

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
  // "file:line:column: message", or "file: message" without a position. A
  // message never holds a line break: one error is one line.
  std::string Describe() const;

  // The errors found after this one in the same run (already described).
  const std::vector<std::string>& further() const { return further_; }
  void AddFurther(std::string described) { further_.push_back(std::move(described)); }
  // Describe() and then every further error, one per line, without a final newline.
  std::string DescribeAll() const;

 private:
  std::string file_;
  SourcePos pos_;
  std::vector<std::string> further_;
};

// Gathers the errors of one run, so that a user sees up to kMaxErrors at once.
class ErrorList {
 public:
  static constexpr size_t kMaxErrors = 20;

  // Thrown once the list is full; the caller stops and throws the list.
  struct Full {};

  void Add(const BuildError& error);
  bool empty() const { return errors_.empty(); }
  size_t size() const { return errors_.size(); }
  // Throws the first error carrying the others, in source order; does nothing
  // when the list is empty.
  void ThrowIfAny() const;

 private:
  std::vector<BuildError> errors_;
};

}  // namespace kolvo::builder
