#include "tools/builder/build_error.h"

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
  text += what();
  return text;
}

}  // namespace kolvo::builder
