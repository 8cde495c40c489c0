#pragma once
// Read-only views of the allocator's bookkeeping, for tests and diagnostics.
// Nothing here changes any state.
#include <cstddef>
#include <cstdint>

namespace kolvo::memory::debug {

constexpr int kFirstRegionNumber = 8;
constexpr int kLastRegionNumber = 1926;
constexpr size_t kRegionBytes = size_t{1} << 20;
constexpr size_t kPageBytes = 4096;

// Region number of an address inside the reserved range, or -1 outside it.
int RegionOf(const void* p);

// True while the region belongs to the block allocator (its table byte is 1).
bool RegionActive(int region);

// First byte of a region's 1 MB (null when the range is not reserved).
const void* RegionBase(int region);

// Pages in use counted in the region's header; 0 for an inactive region.
int32_t PagesInUse(int region);

// The region kept reserved while empty, or -1.
int KeptRegion();

// Where the search for the next region starts.
int NextRegionNumber();

// Block size of the class owning p's page when p is a live small block's
// start; 0 otherwise (heap blocks, pointers into the middle, free pages).
size_t ClassSizeOf(const void* p);

// Blocks in use on the page holding p; -1 when p is not inside a committed
// page of an active region.
int32_t BlocksInUse(const void* p);

// The empty page kept by the class of that block size, or null.
const void* KeptPage(size_t class_size);

// Free blocks on the class's free list.
size_t FreeBlockCount(size_t class_size);

}  // namespace kolvo::memory::debug
