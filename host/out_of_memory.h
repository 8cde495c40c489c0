#pragma once
// Where the host and the C libraries it calls run out of memory. The
// process's out-of-memory routine is its new handler (the system installs
// one that shows the out-of-memory box and ends with 253), so a failed
// allocation in ICU ends the same way as one in the standard library.
namespace kolvo {

// Calls the new handler; without one (or should it return), throws
// std::bad_alloc.
[[noreturn]] void HostOutOfMemory();

}  // namespace kolvo
