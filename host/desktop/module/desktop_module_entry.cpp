// The entry points of the desktop host's shared module, which the runtime
// finds by name after loading it.
#include "host/desktop/desktop_host.h"
#include "host/desktop_module.h"

extern "C" __attribute__((visibility("default"))) unsigned long kolvo_desktop_module_check() {
  return kolvo::DesktopModuleCheckWord();
}

extern "C" __attribute__((visibility("default"))) kolvo::Host* kolvo_desktop_module_make_host(
    const kolvo::RunOptions& options) {
  return kolvo::MakeDesktopHost(options).release();
}
