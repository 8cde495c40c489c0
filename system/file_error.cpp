#include "system/file_error.h"

namespace kolvo {

bool FileError = false;

}  // namespace kolvo
