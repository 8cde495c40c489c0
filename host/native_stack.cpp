#include "host/native_stack.h"

#include <pthread.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/stack.h>
#endif

namespace kolvo {

uintptr_t NativeStackLowest() {
#if defined(__EMSCRIPTEN__)
  // The thread attributes there describe no real stack; the runtime knows its own.
  return emscripten_stack_get_end();
#endif
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* lowest = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
  pthread_attr_destroy(&attributes);
  return known ? reinterpret_cast<uintptr_t>(lowest) : 0;
}

}  // namespace kolvo
