#pragma once
// The runtime's one allocator. Small blocks (up to 4096 bytes) come from
// power-of-two classes carved out of pages in 1 MB regions at fixed addresses
// inside one reserved range; larger ones from the heap. The owner of a pointer
// is found from its address, so Free and Resize take no size. Running out of
// memory never returns to the caller: the out-of-memory message is shown and
// the process ends with exit code 253. Single-threaded by design.
#include <cstddef>
#include <cstdint>

namespace kolvo::memory {

// Creates the heap, the region table and the first region; false on failure
// (start-up then exits with 253). A second call returns true at once.
bool Initialise();

// n <= 0 counts as 1. Contents are not cleared.
void* Allocate(int64_t n);

// Null does nothing; a pointer into the middle of a small block is ignored.
void Free(void* p);

// Keeps the contents up to the smaller of the old and new sizes.
void* Resize(void* p, int64_t n);

// Destroys the heap; called by the exit routine only.
void Shutdown();

// Usable size of a block handed out by Allocate/Resize (class size or heap
// size). The caller may then use all of it: in a sanitizer build the bytes
// past the request are poisoned until asked for here.
size_t BlockSize(const void* p);

}  // namespace kolvo::memory
