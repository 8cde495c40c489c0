#pragma once
// The texts that start-up makes from the process: the executable's path and
// the command line, both in the current language's code page.
#include "values/text_value.h"

namespace kolvo {

struct ProgramTexts {
  TextValue executable_path;
  TextValue command_line;
};

extern ProgramTexts ProcessTexts;

}  // namespace kolvo
