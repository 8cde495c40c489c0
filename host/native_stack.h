#pragma once
// The calling thread's native stack, as the operating system sets it up:
// deep recursion of program functions checks against it instead of
// running into the guard page.
#include <cstdint>

namespace kolvo {

// The lowest address of the calling thread's stack; 0 when it is unknown.
uintptr_t NativeStackLowest();

}  // namespace kolvo
