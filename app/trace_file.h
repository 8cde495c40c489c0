#pragma once
// The file of `kolvo --trace FILE`: the element trace's lines go into it.
#include <string>

namespace kolvo {

// Opens (truncates) the file and turns the element trace on; false when the
// file cannot be written.
bool OpenTrace(const std::string& path);

}  // namespace kolvo
