#include "values/program_texts.h"

namespace kolvo {

ProgramTexts ProcessTexts;

}  // namespace kolvo
