#include "base/memory_manager.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/exit_routine.h"
#include "base/memory_manager_debug.h"

// Under Emscripten a reservation is memory already: its mmap hands out
// zeroed heap and protection does nothing. There the range is the whole
// 32-bit address space, and each region is a 1 MB aligned heap block taken
// when it is needed and given back when it is released, so the runtime
// holds only what it uses and the heap grows with it.
#if defined(__EMSCRIPTEN__)
#define KOLVO_GROWING_RANGE 1
#else
#define KOLVO_GROWING_RANGE 0
#endif

// Under AddressSanitizer the allocator tells the sanitizer what it hands out:
// free blocks and the bytes past each request stay poisoned, so a read or
// write past a block's end or into a freed block is reported even though
// the memory lies inside a region that the sanitizer sees as one mapping.
#if defined(__SANITIZE_ADDRESS__)
#define KOLVO_POISON_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLVO_POISON_BLOCKS 1
#endif
#endif
#if KOLVO_POISON_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace kolvo::memory {
namespace {

using debug::kFirstRegionNumber;
using debug::kLastRegionNumber;
using debug::kPageBytes;
using debug::kRegionBytes;

#if !KOLVO_GROWING_RANGE
constexpr int kRegionSearchTries = 1919;
#endif
constexpr int kDescriptorsPerRegion = 256;  // descriptor 0 is the region header
constexpr int kClassCount = 10;
constexpr int64_t kLargestClassBytes = 4096;
constexpr size_t kRangeBytes = (kLastRegionNumber + 1) * kRegionBytes;
constexpr uint32_t kNoClass = 0xFFFFFFFFu;
constexpr uint32_t kNone = 0;  // no link: offset 0 lies in region 0, which is never used

// Resize keeps a heap block in the heap above this size.
constexpr int64_t kHeapResizeInPlaceAbove = 2048;

// No heap could serve more than this; refusing it up front keeps the rounding
// below free of overflow.
constexpr int64_t kLargestHeapRequest = int64_t{1} << 40;

// Links are 32-bit offsets from the range base, so that descriptors stay at
// 16 bytes and an 8-byte block can hold both links of the free list.
struct PageDescriptor {
  uint32_t next;  // free-descriptor list; in descriptor 0: the region's pages in use
  uint32_t prev;
  uint32_t size_class;     // class index owning the page, kNoClass when not committed
  int32_t blocks_in_use;   // always 0 in descriptor 0, so frees into it are ignored
};
static_assert(sizeof(PageDescriptor) == 16);
static_assert(kDescriptorsPerRegion * sizeof(PageDescriptor) == kPageBytes);

struct SizeClass {
  uint32_t free_head = kNone;  // offset of the first free block
  uint32_t kept_page = kNone;  // offset of the descriptor of the kept empty page
};

// Heap blocks carry their rounded size in front, so the heap size of a block
// is the size it was asked for, as the sizes above promise.
struct alignas(16) HeapHeader {
  uint64_t size;
  uint64_t unused;
};
static_assert(sizeof(HeapHeader) == 16);

struct State {
  bool initialised = false;
  bool lazily_tried = false;
  bool heap_destroyed = false;
  void* mapping = nullptr;
  bool has_range = false;
  uintptr_t base = 0;  // 1 MB aligned; region i starts at base + i MB
  uint8_t* region_table = nullptr;
  SizeClass classes[kClassCount];
  uint32_t free_descriptors = kNone;
  int kept_region = -1;
  int next_region = kFirstRegionNumber;
};

State g;

size_t ClassBytes(uint32_t size_class) { return size_t{8} << size_class; }

uint32_t ClassIndex(int64_t n) {
  if (n <= 8) return 0;
  return static_cast<uint32_t>(std::bit_width(static_cast<uint64_t>(n - 1)) - 3);
}

int64_t HeapRounded(int64_t n) { return (n + 255) & ~int64_t{255}; }

uint32_t ToOffset(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - g.base);
}
uint8_t* FromOffset(uint32_t offset) { return reinterpret_cast<uint8_t*>(g.base + offset); }

int RegionNumber(uint32_t offset) { return static_cast<int>(offset >> 20); }
uint8_t* RegionStart(int region) {
  return reinterpret_cast<uint8_t*>(g.base + uintptr_t(region) * kRegionBytes);
}

// -1 for addresses outside the reserved range (heap blocks).
int RegionOfAddress(const void* p) {
  if (!g.has_range) return -1;
  auto a = reinterpret_cast<uintptr_t>(p);
  uintptr_t b = g.base;
  if (a < b || a - b >= kRangeBytes) return -1;
#if KOLVO_GROWING_RANGE
  // Heap blocks lie anywhere in the address space, but never in a region.
  if (g.region_table[(a - b) >> 20] == 0) return -1;
#endif
  return static_cast<int>((a - b) >> 20);
}

PageDescriptor* DescriptorAt(uint32_t offset) {
  return reinterpret_cast<PageDescriptor*>(FromOffset(offset));
}

// The descriptor of address a: region base + ((a >> 8) AND 0xFF0).
uint32_t DescriptorOffsetOf(const void* p) {
  uint32_t offset = ToOffset(p);
  return (offset & ~uint32_t(kRegionBytes - 1)) | ((offset >> 8) & 0xFF0);
}

PageDescriptor* RegionHeader(int region) {
  return reinterpret_cast<PageDescriptor*>(RegionStart(region));
}
uint32_t& PagesInUseOf(int region) { return RegionHeader(region)->next; }

uint32_t PageOffsetOfDescriptor(uint32_t descriptor) {
  uint32_t region_offset = descriptor & ~uint32_t(kRegionBytes - 1);
  uint32_t index = (descriptor & (kRegionBytes - 1)) >> 4;
  return region_offset + index * uint32_t(kPageBytes);
}

// --- what the sanitizer may see ---------------------------------------------

#if KOLVO_POISON_BLOCKS
void Poison(const void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(const void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

// A block of `capacity` bytes handed out for a request of `n`: the first n
// are usable, the slack after them is not.
void MarkInUse(const void* p, size_t n, size_t capacity) {
  Unpoison(p, n);
  if (capacity > n) Poison(static_cast<const uint8_t*>(p) + n, capacity - n);
}

// --- memory of the reserved range -----------------------------------------

#if KOLVO_GROWING_RANGE
// A region's memory is there while the region is; a page given back reads
// as zeros again, as it does where pages are really returned.
bool Commit(void*, size_t) { return true; }
void Decommit(void* page, size_t bytes) { std::memset(page, 0, bytes); }

// The address of a fresh zeroed region, or -1.
int TakeRegionMemory() {
  void* start = std::aligned_alloc(kRegionBytes, kRegionBytes);
  if (start == nullptr) return -1;
  auto region = static_cast<int>(reinterpret_cast<uintptr_t>(start) >> 20);
  if (region < kFirstRegionNumber || region > kLastRegionNumber || g.region_table[region] != 0) {
    std::free(start);
    return -1;
  }
  std::memset(start, 0, kRegionBytes);
  return region;
}
void GiveBackRegionMemory(int region) { std::free(RegionStart(region)); }
#else
bool Commit(void* page, size_t bytes) {
  return mprotect(page, bytes, PROT_READ | PROT_WRITE) == 0;
}

void Decommit(void* page, size_t bytes) {
  madvise(page, bytes, MADV_DONTNEED);
  // A failed protect leaves the page readable but zeroed, which is harmless.
  mprotect(page, bytes, PROT_NONE);
}
#endif

// --- links stored in free blocks ------------------------------------------

// Free blocks are poisoned; only the allocator's own look at a link opens
// the two link words for the moment (a whole 8-byte granule of the
// sanitizer's shadow: every block starts on one).
constexpr size_t kLinkBytes = 8;
uint32_t BlockLink(uint32_t block, int word) {
  uint8_t* start = FromOffset(block);
  uint32_t value;
  Unpoison(start, kLinkBytes);
  std::memcpy(&value, start + 4 * word, 4);
  Poison(start, kLinkBytes);
  return value;
}
void SetBlockLink(uint32_t block, int word, uint32_t value) {
  uint8_t* start = FromOffset(block);
  Unpoison(start, kLinkBytes);
  std::memcpy(start + 4 * word, &value, 4);
  Poison(start, kLinkBytes);
}
constexpr int kNextWord = 0;
constexpr int kPrevWord = 1;

void PushFreeBlock(SizeClass& c, uint32_t block) {
  SetBlockLink(block, kNextWord, c.free_head);
  SetBlockLink(block, kPrevWord, kNone);
  if (c.free_head != kNone) SetBlockLink(c.free_head, kPrevWord, block);
  c.free_head = block;
}

void UnlinkFreeBlock(SizeClass& c, uint32_t block) {
  uint32_t next = BlockLink(block, kNextWord);
  uint32_t prev = BlockLink(block, kPrevWord);
  if (prev != kNone) {
    SetBlockLink(prev, kNextWord, next);
  } else {
    c.free_head = next;
  }
  if (next != kNone) SetBlockLink(next, kPrevWord, prev);
}

// --- the free-descriptor list ---------------------------------------------

void PushFreeDescriptor(uint32_t descriptor) {
  PageDescriptor* d = DescriptorAt(descriptor);
  d->next = g.free_descriptors;
  d->prev = kNone;
  if (g.free_descriptors != kNone) DescriptorAt(g.free_descriptors)->prev = descriptor;
  g.free_descriptors = descriptor;
}

void UnlinkFreeDescriptor(uint32_t descriptor) {
  PageDescriptor* d = DescriptorAt(descriptor);
  if (d->prev != kNone) {
    DescriptorAt(d->prev)->next = d->next;
  } else {
    g.free_descriptors = d->next;
  }
  if (d->next != kNone) DescriptorAt(d->next)->prev = d->prev;
  d->next = d->prev = kNone;
}

// --- regions --------------------------------------------------------------

bool CreateRegion() {
#if KOLVO_GROWING_RANGE
  for (int tries = 0; tries < 1; ++tries) {
    const int region = TakeRegionMemory();
    if (region < 0) return false;
    uint8_t* start = RegionStart(region);
#else
  for (int tries = 0; tries < kRegionSearchTries; ++tries) {
    int region = g.next_region;
    g.next_region = region >= kLastRegionNumber ? kFirstRegionNumber : region + 1;
    if (g.region_table[region] != 0) continue;
    // The whole range is reserved already; reserving a region is marking it.
    uint8_t* start = RegionStart(region);
    if (!Commit(start, kPageBytes)) return false;
#endif
    Unpoison(start, kPageBytes);
    g.region_table[region] = 1;
    auto* descriptors = reinterpret_cast<PageDescriptor*>(start);
    for (int k = 0; k < kDescriptorsPerRegion; ++k) {
      descriptors[k] = PageDescriptor{kNone, kNone, kNoClass, 0};
    }
    g.kept_region = region;
    // In front of the list, page 1 first, so pages are taken in address order.
    uint32_t region_offset = ToOffset(start);
    for (int k = kDescriptorsPerRegion - 1; k >= 1; --k) {
      PushFreeDescriptor(region_offset + uint32_t(k) * sizeof(PageDescriptor));
    }
    return true;
  }
  return false;
}

void ReleaseRegion(int region) {
  uint32_t region_offset = ToOffset(RegionStart(region));
  for (int k = 1; k < kDescriptorsPerRegion; ++k) {
    UnlinkFreeDescriptor(region_offset + uint32_t(k) * sizeof(PageDescriptor));
  }
  g.region_table[region] = 0;
#if KOLVO_GROWING_RANGE
  GiveBackRegionMemory(region);
#else
  // The whole MB, so that a page whose protect failed earlier is covered too.
  Decommit(RegionStart(region), kRegionBytes);
#endif
}

// --- pages ----------------------------------------------------------------

bool GivePage(uint32_t size_class) {
  if (g.free_descriptors == kNone && !CreateRegion()) return false;
  uint32_t descriptor = g.free_descriptors;
  uint32_t page = PageOffsetOfDescriptor(descriptor);
  if (!Commit(FromOffset(page), kPageBytes)) return false;
  Poison(FromOffset(page), kPageBytes);
  int region = RegionNumber(descriptor);
  ++PagesInUseOf(region);
  if (g.kept_region == region) g.kept_region = -1;
  UnlinkFreeDescriptor(descriptor);
  PageDescriptor* d = DescriptorAt(descriptor);
  d->size_class = size_class;
  d->blocks_in_use = 0;

  // The blocks, in address order, in front of the class's free list.
  SizeClass& c = g.classes[size_class];
  uint32_t size = uint32_t(ClassBytes(size_class));
  uint32_t count = uint32_t(kPageBytes) / size;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t block = page + i * size;
    SetBlockLink(block, kNextWord, i + 1 < count ? block + size : c.free_head);
    SetBlockLink(block, kPrevWord, i > 0 ? block - size : kNone);
  }
  if (c.free_head != kNone) SetBlockLink(c.free_head, kPrevWord, page + (count - 1) * size);
  c.free_head = page;
  c.kept_page = descriptor;
  return true;
}

void ReleasePage(uint32_t descriptor) {
  PageDescriptor* d = DescriptorAt(descriptor);
  SizeClass& c = g.classes[d->size_class];
  uint32_t page = PageOffsetOfDescriptor(descriptor);
  uint32_t size = uint32_t(ClassBytes(d->size_class));
  for (uint32_t block = page; block < page + kPageBytes; block += size) {
    UnlinkFreeBlock(c, block);
  }
  Decommit(FromOffset(page), kPageBytes);
  d->size_class = kNoClass;
  d->blocks_in_use = 0;
  PushFreeDescriptor(descriptor);
  int region = RegionNumber(descriptor);
  if (--PagesInUseOf(region) == 0) {
    if (g.kept_region >= 0 && g.kept_region != region) ReleaseRegion(g.kept_region);
    g.kept_region = region;
  }
}

// --- small blocks ---------------------------------------------------------

void* TakeBlock(uint32_t size_class) {
  if (!g.has_range) return nullptr;
  SizeClass& c = g.classes[size_class];
  if (c.free_head == kNone && !GivePage(size_class)) return nullptr;
  uint32_t block = c.free_head;
  UnlinkFreeBlock(c, block);
  uint32_t descriptor = DescriptorOffsetOf(FromOffset(block));
  ++DescriptorAt(descriptor)->blocks_in_use;
  if (c.kept_page == descriptor) c.kept_page = kNone;
  return FromOffset(block);
}

// The descriptor of a live small block starting at p, or null when p is no
// such block (middle of a block, a free page, the descriptor page).
PageDescriptor* LiveBlockDescriptor(const void* p) {
  PageDescriptor* d = DescriptorAt(DescriptorOffsetOf(p));
  if (d->blocks_in_use <= 0 || d->size_class >= kClassCount) return nullptr;
  if (reinterpret_cast<uintptr_t>(p) % ClassBytes(d->size_class) != 0) return nullptr;
  return d;
}

void FreeSmall(void* p) {
  PageDescriptor* d = LiveBlockDescriptor(p);
  if (d == nullptr) return;
  SizeClass& c = g.classes[d->size_class];
  Poison(p, ClassBytes(d->size_class));
  PushFreeBlock(c, ToOffset(p));
  if (--d->blocks_in_use == 0) {
    uint32_t descriptor = DescriptorOffsetOf(p);
    if (c.kept_page != kNone && c.kept_page != descriptor) ReleasePage(c.kept_page);
    c.kept_page = descriptor;
  }
}

// --- heap blocks ----------------------------------------------------------

HeapHeader* HeaderOf(void* p) {
  return reinterpret_cast<HeapHeader*>(static_cast<uint8_t*>(p) - sizeof(HeapHeader));
}

void* HeapAllocate(int64_t n) {
  if (n > kLargestHeapRequest) OutOfMemory();
  int64_t size = HeapRounded(n);
  void* raw = std::malloc(size_t(size) + sizeof(HeapHeader));
  if (raw == nullptr) OutOfMemory();
  auto* header = static_cast<HeapHeader*>(raw);
  header->size = uint64_t(size);
  header->unused = 0;
  MarkInUse(header + 1, size_t(n), size_t(size));
  return header + 1;
}

void HeapFree(void* p) {
  // The process is ending: nothing needs to go back any more.
  if (g.heap_destroyed) return;
  Unpoison(p, size_t(HeaderOf(p)->size));
  std::free(HeaderOf(p));
}

void* HeapResize(void* p, int64_t n) {
  if (n > kLargestHeapRequest) OutOfMemory();
  int64_t size = HeapRounded(n);
  // The move copies the whole old block, slack included.
  Unpoison(p, size_t(HeaderOf(p)->size));
  void* raw = std::realloc(HeaderOf(p), size_t(size) + sizeof(HeapHeader));
  if (raw == nullptr) OutOfMemory();
  auto* header = static_cast<HeapHeader*>(raw);
  header->size = uint64_t(size);
  MarkInUse(header + 1, size_t(n), size_t(size));
  return header + 1;
}

// Allocations may come before start-up's Initialise (static constructors);
// without a range every request goes to the heap.
void EnsureInitialised() {
  if (g.initialised || g.lazily_tried) return;
  g.lazily_tried = true;
  Initialise();
}

}  // namespace

bool Initialise() {
  if (g.initialised) return true;
#if KOLVO_GROWING_RANGE
  auto* table = static_cast<uint8_t*>(std::calloc(4096, 1));
  if (table == nullptr) return false;
  g.has_range = true;
  g.base = 0;
  g.region_table = table;
  if (!CreateRegion()) {
    std::free(table);
    bool tried = g.lazily_tried;
    g = State{};
    g.lazily_tried = tried;
    return false;
  }
  g.initialised = true;
  return true;
#else
  void* mapping = mmap(nullptr, kRangeBytes + kRegionBytes, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  auto* table = static_cast<uint8_t*>(std::calloc(4096, 1));
  if (table == nullptr) {
    munmap(mapping, kRangeBytes + kRegionBytes);
    return false;
  }
  auto raw = reinterpret_cast<uintptr_t>(mapping);
  uintptr_t aligned = (raw + kRegionBytes - 1) & ~uintptr_t(kRegionBytes - 1);
  g.mapping = mapping;
  g.has_range = true;
  g.base = aligned;
  g.region_table = table;
  if (!CreateRegion()) {
    munmap(mapping, kRangeBytes + kRegionBytes);
    std::free(table);
    bool tried = g.lazily_tried;
    g = State{};
    g.lazily_tried = tried;
    return false;
  }
  g.initialised = true;
  return true;
#endif
}

void* Allocate(int64_t n) {
  if (n <= 0) n = 1;
  EnsureInitialised();
  if (n <= kLargestClassBytes) {
    const uint32_t size_class = ClassIndex(n);
    if (void* p = TakeBlock(size_class)) {
      MarkInUse(p, size_t(n), ClassBytes(size_class));
      return p;
    }
  }
  return HeapAllocate(n);
}

void Free(void* p) {
  if (p == nullptr) return;
  int region = RegionOfAddress(p);
  if (region < 0) {
    HeapFree(p);
    return;
  }
  // Inside the reserved range but not an allocator region: no block of ours
  // and never a heap block, so there is nothing to give back.
  if (g.region_table[region] == 0) return;
  FreeSmall(p);
}

void* Resize(void* p, int64_t n) {
  if (p == nullptr) return n > 0 ? Allocate(n) : nullptr;
  if (n <= 0) {
    Free(p);
    return nullptr;
  }
  int region = RegionOfAddress(p);
  if (region >= 0) {
    // A pointer that is no live block start changes nothing and gives null.
    if (g.region_table[region] == 0) return nullptr;
    PageDescriptor* d = LiveBlockDescriptor(p);
    if (d == nullptr) return nullptr;
    auto s = int64_t(ClassBytes(d->size_class));
    if ((n <= 8 && s == 8) || (s >= n && s / 4 < n)) {
      MarkInUse(p, size_t(std::min(n, s)), size_t(s));
      return p;
    }
    void* q = Allocate(n);
    // The old block's contents up to its class size move, whatever was asked.
    Unpoison(p, size_t(s));
    std::memcpy(q, p, size_t(std::min(n, s)));
    FreeSmall(p);
    return q;
  }
  if (n > kHeapResizeInPlaceAbove) return HeapResize(p, n);
  auto heap_size = int64_t(HeaderOf(p)->size);
  void* q = Allocate(n);
  Unpoison(p, size_t(heap_size));
  std::memcpy(q, p, size_t(std::min(n, heap_size)));
  HeapFree(p);
  return q;
}

void Shutdown() { g.heap_destroyed = true; }

size_t BlockSize(const void* p) {
  if (p == nullptr) return 0;
  int region = RegionOfAddress(p);
  size_t size = 0;
  if (region < 0) {
    size = size_t(HeaderOf(const_cast<void*>(p))->size);
  } else if (g.region_table[region] != 0) {
    PageDescriptor* d = LiveBlockDescriptor(p);
    size = d == nullptr ? 0 : ClassBytes(d->size_class);
  }
  // Whoever asks may use the whole block, slack included.
  Unpoison(p, size);
  return size;
}

namespace debug {

int RegionOf(const void* p) { return RegionOfAddress(p); }

bool RegionActive(int region) {
  if (g.region_table == nullptr || region < 0 || region > kLastRegionNumber) return false;
  return g.region_table[region] != 0;
}

const void* RegionBase(int region) {
  if (!g.has_range || region < 0 || region > kLastRegionNumber) return nullptr;
  return RegionStart(region);
}

int32_t PagesInUse(int region) {
  if (!RegionActive(region)) return 0;
  return int32_t(PagesInUseOf(region));
}

int KeptRegion() { return g.kept_region; }

int NextRegionNumber() { return g.next_region; }

size_t ClassSizeOf(const void* p) {
  int region = RegionOfAddress(p);
  if (region < 0 || !RegionActive(region)) return 0;
  PageDescriptor* d = LiveBlockDescriptor(p);
  return d == nullptr ? 0 : ClassBytes(d->size_class);
}

int32_t BlocksInUse(const void* p) {
  int region = RegionOfAddress(p);
  if (region < 0 || !RegionActive(region)) return -1;
  PageDescriptor* d = DescriptorAt(DescriptorOffsetOf(p));
  if (d->size_class >= kClassCount) return -1;
  return d->blocks_in_use;
}

const void* KeptPage(size_t class_size) {
  for (uint32_t c = 0; c < kClassCount; ++c) {
    if (ClassBytes(c) != class_size) continue;
    uint32_t kept = g.classes[c].kept_page;
    return kept == kNone ? nullptr : FromOffset(PageOffsetOfDescriptor(kept));
  }
  return nullptr;
}

size_t FreeBlockCount(size_t class_size) {
  for (uint32_t c = 0; c < kClassCount; ++c) {
    if (ClassBytes(c) != class_size) continue;
    size_t count = 0;
    for (uint32_t b = g.classes[c].free_head; b != kNone; b = BlockLink(b, kNextWord)) ++count;
    return count;
  }
  return 0;
}

}  // namespace debug
}  // namespace kolvo::memory
