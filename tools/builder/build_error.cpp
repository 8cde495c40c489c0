#include "tools/builder/build_error.h"

namespace kolvo::builder {

std::string BuildError::Describe() const {
  std::string text = file_;
  if (pos_.line > 0) {
    text += ":" + std::to_string(pos_.line) + ":" + std::to_string(pos_.column);
  }
  return text + ": " + what();
}

}  // namespace kolvo::builder
