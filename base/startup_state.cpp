#include "base/startup_state.h"

namespace kolvo {

StartupState Startup;

}  // namespace kolvo
