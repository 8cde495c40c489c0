#include "host/host.h"

#include "host/headless/headless_host.h"

namespace kolvo {

namespace {
Host* current_host = nullptr;
}  // namespace

Host& CurrentHost() {
  if (current_host == nullptr) {
    // Function-local so that it exists whenever the first caller needs it,
    // including fatal paths reached before app has set anything up.
    static HeadlessHost fallback;
    return fallback;
  }
  return *current_host;
}

void SetCurrentHost(Host* host) { current_host = host; }

}  // namespace kolvo
