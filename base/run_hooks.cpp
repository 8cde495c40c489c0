#include "base/run_hooks.h"

namespace kolvo {

RunStepHooks RunHooks;

}  // namespace kolvo
