/*
 * Turns errors into one-line texts and merges those of a run into one exception. Errors gather
 * through Add until the list is full or the run ends; ThrowIfAny then sorts a copy and throws the
 * first with the others attached as ready text. DescribeAll prints them in that order.
 */
#include "tools/builder/build_error.h"

#include <algorithm>

namespace kolvo::builder {

std::string BuildError::Describe() const {
  std::string text = file_;
  if (pos_.line > 0) {
    // Appended piece by piece: gcc 12 at -O3 warns falsely about the
    // temporaries of ":" + std::to_string(...).
    text += ':';
    text += std::to_string(pos_.line);
    text += ':';
    text += std::to_string(pos_.column);
  }
  text += ": ";
  for (char c : std::string(what())) text += (c == '\n' || c == '\r') ? ' ' : c;
  return text;
}

std::string BuildError::DescribeAll() const {
  std::string text = Describe();
  for (const std::string& line : further_) {
    text += '\n';
    text += line;
  }
  return text;
}

void ErrorList::Add(const BuildError& error) {
  errors_.push_back(error);
  // The twentieth error is stored before Full is thrown, so ThrowIfAny still reports it.
  if (errors_.size() >= kMaxErrors) throw Full{};
}

void ErrorList::ThrowIfAny() const {
  if (errors_.empty()) return;
  std::vector<BuildError> sorted = errors_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const BuildError& a, const BuildError& b) {
    if (a.pos().line != b.pos().line) return a.pos().line < b.pos().line;
    return a.pos().column < b.pos().column;
  });
  BuildError first = sorted.front();
  for (size_t i = 1; i < sorted.size(); ++i) first.AddFurther(sorted[i].Describe());
  if (errors_.size() >= kMaxErrors) {
    first.AddFurther(first.file() + ": stopped after " + std::to_string(kMaxErrors) + " errors");
  }
  throw first;
}

}  // namespace kolvo::builder
