/*
 * Runs the installed new handler once, without operator new's retry loop.
 */
#include "host/out_of_memory.h"

#include <new>

namespace kolvo {

void HostOutOfMemory() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}

}  // namespace kolvo
