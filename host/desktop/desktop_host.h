#pragma once
// The desktop host: the runtime's window on a real display through Qt.
// This header is free of Qt so that the launcher can ask for the host
// without knowing how it is made.
#include <memory>
#include <string>

#include "host/host.h"

namespace kolvo {

// The desktop host, or null with a message in `error` when there is no
// display to open.
std::unique_ptr<Host> MakeDesktopHost(const RunOptions& options, std::string* error);

}  // namespace kolvo
