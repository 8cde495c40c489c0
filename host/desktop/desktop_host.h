#pragma once
// The desktop host: the runtime's window on a real display through Qt.
// This header is free of Qt so that the launcher can ask for the host
// without knowing how it is made.
#include <memory>
#include <string>

#include "host/host.h"

namespace kolvo {

// The desktop host. It opens the display when it is first needed; without
// one the main window cannot be made, which ends the run with 252 after a
// message on standard error.
std::unique_ptr<Host> MakeDesktopHost(const RunOptions& options);

}  // namespace kolvo
