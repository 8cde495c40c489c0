/*
 * Exercises Allocate, Resize, Free and BlockSize, and reads the debug counters to see what each
 * call did to blocks, pages and regions. The fixture's tests share one allocator for the whole
 * process, so what an earlier test left behind is still there: checks compare a counter with its
 * value just before, or use a lower bound, rather than expect an empty start. Bytes written into
 * blocks show lost or overlapping contents, and a probe through a pipe tells a released page from
 * one that is still mapped.
 */
#include "base/memory_manager.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "base/memory_manager_debug.h"

namespace kolvo::memory {
namespace {

constexpr size_t kPage = debug::kPageBytes;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
// Clearing the low bits gives the page start only while kPage is a power of two: with 4096-byte
// pages, 0x12345 becomes 0x12000.
uintptr_t PageOf(const void* p) { return Address(p) & ~uintptr_t(kPage - 1); }
const void* AsPointer(uintptr_t a) { return reinterpret_cast<const void*>(a); }

// Whether the process may read the byte at p: the kernel refuses to copy
// from a PROT_NONE page into a pipe instead of faulting.
bool IsReadable(const void* p) {
  // Opened on the first call and then shared by all later ones. Every byte written is read back at
  // once, so the pipe never fills up and the write cannot block.
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && pipe(fds) != 0) ADD_FAILURE() << "no pipe";
  // The raw system call: the probe reads free blocks, which a sanitizer
  // build keeps poisoned, and only the kernel's answer matters here.
  ssize_t written = syscall(SYS_write, fds[1], p, 1);
  if (written == 1) {
    char sink;
    EXPECT_EQ(read(fds[0], &sink, 1), 1);
    return true;
  }
  // Any other error, such as a bad descriptor, must not pass for an unreadable page.
  EXPECT_EQ(errno, EFAULT);
  return false;
}

// The step of 7 is odd, so 256 neighbouring bytes all differ and contents shifted by a few bytes
// are noticed. Seed 3 gives 3, 10, 17 and so on, and byte 37 wraps from 262 to 6.
void FillPattern(void* p, size_t n, uint8_t seed) {
  auto* bytes = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

bool HasPattern(const void* p, size_t n, uint8_t seed) {
  const auto* bytes = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != static_cast<uint8_t>(seed + i * 7)) return false;
  }
  return true;
}

class MemoryManagerTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one.
  static void SetUpTestSuite() { ASSERT_TRUE(Initialise()); }
};

TEST_F(MemoryManagerTest, InitialiseTwiceKeepsTheRangeAndRegionsSitAtFixedAddresses) {
  const void* base = debug::RegionBase(0);
  EXPECT_TRUE(Initialise());
  EXPECT_EQ(debug::RegionBase(0), base);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Address(base) % debug::kRegionBytes, 0u);

  void* p = Allocate(24);
  int region = debug::RegionOf(p);
  EXPECT_GE(region, debug::kFirstRegionNumber);
  EXPECT_LE(region, debug::kLastRegionNumber);
  EXPECT_TRUE(debug::RegionActive(region));
  // Regions lie back to back from region 0, so a region's number alone gives its address.
  EXPECT_EQ(Address(debug::RegionBase(region)), Address(base) + size_t(region) * debug::kRegionBytes);
  EXPECT_GE(debug::PagesInUse(region), 1);
  // Regions 0 to 7 are never handed out.
  for (int r = 0; r < debug::kFirstRegionNumber; ++r) EXPECT_FALSE(debug::RegionActive(r));
  Free(p);
}

TEST_F(MemoryManagerTest, AllocateTakesTheFirstFittingClassOrTheHeap) {
  struct Case {
    int64_t n;
    size_t block_size;
    bool small;
  };
  // Requests up to 4096 get the smallest power of two that holds them, starting at 8, which also
  // serves zero and negative sizes. Larger ones go to the heap, rounded up to a multiple of 256:
  // 4097 becomes 17 * 256 = 4352 and 100000 becomes 391 * 256 = 100096.
  const Case cases[] = {
      {-5, 8, true},      {0, 8, true},          {1, 8, true},
      {8, 8, true},       {9, 16, true},         {33, 64, true},
      {64, 64, true},     {65, 128, true},       {1000, 1024, true},
      {2049, 4096, true}, {4096, 4096, true},    {4097, 4352, false},
      {4352, 4352, false}, {4353, 4608, false},  {100000, 100096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    void* p = Allocate(c.n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BlockSize(p), c.block_size);
    if (c.small) {
      EXPECT_EQ(debug::ClassSizeOf(p), c.block_size);
      // A small block is aligned to its own size, so a 4096-byte block starts on a 4096-byte
      // boundary. Heap blocks promise only 16.
      EXPECT_EQ(Address(p) % c.block_size, 0u);
      EXPECT_GE(debug::BlocksInUse(p), 1);
    } else {
      EXPECT_EQ(debug::RegionOf(p), -1);
      EXPECT_EQ(debug::ClassSizeOf(p), 0u);
      EXPECT_EQ(Address(p) % 16, 0u);
    }
    // The whole block is usable.
    FillPattern(p, c.block_size, 3);
    EXPECT_TRUE(HasPattern(p, c.block_size, 3));
    Free(p);
  }
  EXPECT_EQ(BlockSize(nullptr), 0u);
  Free(nullptr);
}

TEST_F(MemoryManagerTest, PointersThatAreNoBlockStartAreIgnored) {
  auto* block = static_cast<uint8_t*>(Allocate(64));
  FillPattern(block, 64, 11);
  // Taken before the bad pointers are used. Every case must leave these counts as they are, which
  // shows that neither Resize nor Free acted on the live block.
  const int32_t in_use = debug::BlocksInUse(block);
  const size_t free_blocks = debug::FreeBlockCount(64);
  const int region = debug::RegionOf(block);
  auto* region_base = static_cast<uint8_t*>(const_cast<void*>(debug::RegionBase(region)));
  auto* unused_region = static_cast<uint8_t*>(const_cast<void*>(debug::RegionBase(3)));

  struct Case {
    const char* what;
    void* p;
  };
  // The half-way pointer is a multiple of 32 and would be a proper start in a page of 32-byte
  // blocks, so the page's own block size has to decide.
  const Case cases[] = {
      {"one byte in", block + 1},
      {"half way", block + 32},
      {"last byte", block + 63},
      {"descriptor page", region_base + 16},
      {"region never used", unused_region + 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BlockSize(c.p), 0u);
    EXPECT_EQ(Resize(c.p, 200), nullptr);
    Free(c.p);
    EXPECT_EQ(debug::BlocksInUse(block), in_use);
    EXPECT_EQ(debug::FreeBlockCount(64), free_blocks);
    EXPECT_TRUE(HasPattern(block, 64, 11));
  }
  // The block itself is still live and is freed normally.
  EXPECT_EQ(debug::ClassSizeOf(block), 64u);
  Free(block);
  EXPECT_EQ(debug::BlocksInUse(block), in_use - 1);
}

TEST_F(MemoryManagerTest, ResizeKeepsMovesAndCopiesByTheClassRules) {
  // kEither is for heap blocks that stay in the heap, where the address may or may not change.
  enum Where { kSame, kMoved, kEither };
  struct Case {
    int64_t from;
    int64_t to;
    Where where;
    size_t block_after;
    bool small_after;
  };
  // A small block stays put when the new size fits and is above a quarter of the block, so 16 to 5
  // stays although 8 bytes would do. The exception is 8 to 1: 1 is not above 8 / 4 = 2, but 8 is
  // already the smallest class.
  const Case cases[] = {
      {64, 40, kSame, 64, true},        // 64 / 4 = 16 < 40
      {64, 17, kSame, 64, true},
      {64, 64, kSame, 64, true},
      {64, 16, kMoved, 16, true},       // 16 is not above a quarter
      {64, 65, kMoved, 128, true},
      {8, 1, kSame, 8, true},
      {8, 9, kMoved, 16, true},
      {16, 5, kSame, 16, true},
      {16, 4, kMoved, 8, true},
      {4096, 1025, kSame, 4096, true},
      {4096, 1024, kMoved, 1024, true},
      {4096, 5000, kMoved, 5120, false},
      {5000, 2049, kEither, 2304, false},  // a heap block above 2048 stays in the heap
      {5000, 9000, kEither, 9216, false},
      {5000, 2048, kMoved, 2048, true},    // at 2048 and below it moves into a class
      {10000, 100, kMoved, 128, true},
      {4500, 8, kMoved, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    void* p = Allocate(c.from);
    size_t old_size = BlockSize(p);
    const bool was_small = debug::RegionOf(p) >= 0;
    const int32_t in_use = debug::BlocksInUse(p);
    // The pattern covers the whole block, not just the requested bytes, so growing must carry over
    // the slack too: 5000 to 9000 is checked over all 5120 old bytes.
    FillPattern(p, old_size, 29);
    void* q = Resize(p, c.to);
    ASSERT_NE(q, nullptr);
    if (c.where == kSame) {
      EXPECT_EQ(q, p);
    } else if (c.where == kMoved) {
      EXPECT_NE(q, p);
    }
    EXPECT_EQ(BlockSize(q), c.block_after);
    EXPECT_EQ(debug::ClassSizeOf(q) != 0, c.small_after);
    EXPECT_TRUE(HasPattern(q, std::min(old_size, size_t(c.to)), 29));
    // A small block left behind went back to its page.
    if (c.where == kMoved && was_small) {
      // The old address is used only to look up its page. If the count fell to 0, that page is now
      // the one kept for its class, so it still answers 0 and not -1.
      EXPECT_EQ(debug::BlocksInUse(p), in_use - 1);
    }
    Free(q);
  }
}

TEST_F(MemoryManagerTest, ResizeOfNullAllocatesAndResizeToNothingFrees) {
  void* fresh = Resize(nullptr, 10);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(BlockSize(fresh), 16u);
  Free(fresh);
  // Unlike Allocate, which hands out an 8-byte block for such sizes, Resize allocates nothing
  // here.
  EXPECT_EQ(Resize(nullptr, 0), nullptr);
  EXPECT_EQ(Resize(nullptr, -3), nullptr);

  void* p = Allocate(32);
  int32_t before = debug::BlocksInUse(p);
  EXPECT_EQ(Resize(p, 0), nullptr);
  EXPECT_EQ(debug::BlocksInUse(p), before - 1);

  void* heap = Allocate(6000);
  EXPECT_EQ(Resize(heap, -1), nullptr);  // freed: the sanitizer build sees a leak otherwise
}

// Freeing the last block of a page keeps the page for the class; when a
// second page of the class empties, the first one is released.
TEST_F(MemoryManagerTest, OneEmptyPagePerClassIsKept) {
  for (size_t size = 8; size <= 4096; size *= 2) {
    SCOPED_TRACE(size);
    const size_t per_page = kPage / size;
    std::vector<void*> blocks;
    std::map<uintptr_t, std::vector<void*>> by_page;
    std::vector<uintptr_t> full;  // pages whose every block is ours
    while (full.size() < 2) {
      // Blocks left by other tests can share the first pages, so more than two pages' worth may be
      // needed. The bound ends the loop if no page ever fills: for 64-byte blocks it is 4 * 64 +
      // 2048 = 2304.
      ASSERT_LT(blocks.size(), 4 * per_page + 2048) << "no page filled by this test alone";
      void* p = Allocate(int64_t(size));
      blocks.push_back(p);
      auto& mine = by_page[PageOf(p)];
      mine.push_back(p);
      // The page's list only grows, so its size equals per_page just once and no page is entered
      // twice.
      if (mine.size() == per_page && debug::BlocksInUse(p) == int32_t(per_page)) {
        full.push_back(PageOf(p));
      }
    }
    const uintptr_t first = full[0];
    const uintptr_t second = full[1];
    // These go first because emptying their pages can change which page is kept. Only after that
    // does KeptPage name the page that the next emptied one must push out.
    for (void* p : blocks) {
      if (PageOf(p) != first && PageOf(p) != second) Free(p);
    }
    const void* older = debug::KeptPage(size);

    for (void* p : by_page[first]) Free(p);
    EXPECT_EQ(debug::KeptPage(size), AsPointer(first));
    EXPECT_EQ(debug::BlocksInUse(AsPointer(first)), 0);
    EXPECT_TRUE(IsReadable(AsPointer(first)));
    if (older != nullptr && Address(older) != first) {
      EXPECT_FALSE(IsReadable(older)) << "the previously kept page was not released";
    }
    // The blocks of a kept page still count as free and ready for use.
    EXPECT_GE(debug::FreeBlockCount(size), per_page);

    for (void* p : by_page[second]) Free(p);
    EXPECT_EQ(debug::KeptPage(size), AsPointer(second));
    EXPECT_TRUE(IsReadable(AsPointer(second)));
    EXPECT_FALSE(IsReadable(AsPointer(first)));
    // A released page answers -1, which tells it apart from a kept page with 0 blocks in use.
    EXPECT_EQ(debug::BlocksInUse(AsPointer(first)), -1);

    // A second free of a block on the released page finds no live block.
    const size_t free_blocks = debug::FreeBlockCount(size);
    Free(by_page[first][0]);
    EXPECT_EQ(debug::FreeBlockCount(size), free_blocks);

    // Taking a block from the kept page means it is no longer kept.
    void* again = Allocate(int64_t(size));
    EXPECT_EQ(PageOf(again), second);
    EXPECT_EQ(debug::KeptPage(size), nullptr);
    Free(again);
  }
}

TEST_F(MemoryManagerTest, AllocationsSpanSeveralRegionsAndEmptyRegionsAreReleased) {
  // One 4096-byte block per page: three regions and a bit more.
  const int count = 3 * 255 + 40;
  std::vector<void*> blocks;
  std::set<int> regions;
  for (int i = 0; i < count; ++i) {
    void* p = Allocate(4096);
    ASSERT_EQ(debug::ClassSizeOf(p), 4096u) << "served by the heap at " << i;
    // The index goes into both ends of the block, so an overlap with a neighbour on either side
    // would destroy one of the copies.
    std::memcpy(p, &i, sizeof i);
    std::memcpy(static_cast<uint8_t*>(p) + 4096 - sizeof i, &i, sizeof i);
    blocks.push_back(p);
    regions.insert(debug::RegionOf(p));
  }
  EXPECT_GE(regions.size(), 4u);
  // The set is ordered, so rbegin is the highest region used, and the search goes on right after
  // it.
  EXPECT_EQ(debug::NextRegionNumber(), *regions.rbegin() + 1);
  std::set<void*> distinct(blocks.begin(), blocks.end());
  EXPECT_EQ(distinct.size(), blocks.size());
  std::map<int, int> ours;
  for (int i = 0; i < count; ++i) {
    int head = -1, tail = -1;
    std::memcpy(&head, blocks[i], sizeof head);
    std::memcpy(&tail, static_cast<uint8_t*>(blocks[i]) + 4096 - sizeof tail, sizeof tail);
    ASSERT_EQ(head, i);
    ASSERT_EQ(tail, i);
    ++ours[debug::RegionOf(blocks[i])];
  }
  for (auto [region, pages] : ours) {
    SCOPED_TRACE(region);
    // Only a lower bound, since pages from other tests may lie in the same region.
    EXPECT_GE(debug::PagesInUse(region), pages);
    // Regions between the first and the last were filled by this test alone.
    if (region != ours.begin()->first && region != ours.rbegin()->first) {
      EXPECT_EQ(pages, 255);
      EXPECT_EQ(debug::PagesInUse(region), 255);
    }
  }

  // Everything but one block in the newest region goes; a region that still
  // has a page in use must survive the releases around it.
  void* survivor = blocks.back();
  blocks.pop_back();
  for (void* p : blocks) Free(p);
  const int survivor_region = debug::RegionOf(survivor);
  EXPECT_TRUE(debug::RegionActive(survivor_region));
  EXPECT_GE(debug::PagesInUse(survivor_region), 1);
  ASSERT_TRUE(IsReadable(survivor));
  int survivor_id = -1;
  std::memcpy(&survivor_id, survivor, sizeof survivor_id);
  EXPECT_EQ(survivor_id, count - 1);
  Free(survivor);
  int released = 0;
  int kept_empty = 0;
  // With all blocks of this test freed, a region is either released and unreadable, still holding
  // some page, or empty but kept. At most one may be in the last state, and it must be the one
  // KeptRegion names.
  for (int region : regions) {
    SCOPED_TRACE(region);
    if (!debug::RegionActive(region)) {
      ++released;
      EXPECT_FALSE(IsReadable(debug::RegionBase(region)));
    } else if (debug::PagesInUse(region) == 0) {
      ++kept_empty;
      EXPECT_EQ(debug::KeptRegion(), region);
      EXPECT_TRUE(IsReadable(debug::RegionBase(region)));
    }
  }
  EXPECT_GE(released, 1);
  EXPECT_LE(kept_empty, 1);

  // The search moves on: released numbers are not taken again at once.
  const int next = debug::NextRegionNumber();
  std::vector<void*> more;
  for (int i = 0; i < 2 * 255; ++i) more.push_back(Allocate(4096));
  for (void* p : more) {
    int region = debug::RegionOf(p);
    // Regions seen before are left out, as they may still have been active. Any other must come
    // from the search position onwards.
    if (regions.count(region) == 0) {
      EXPECT_GE(region, next);
    }
  }
  for (void* p : more) Free(p);
}

// Random allocate/resize/free against shadow copies of every block's bytes.
TEST_F(MemoryManagerTest, RandomSoakKeepsEveryBlocksContents) {
  // The shadow has the requested length, which can be 0 while p still points to a real block.
  struct Live {
    uint8_t* p;
    std::vector<uint8_t> shadow;
  };
  // The fixed seed makes a build repeat the same run, so a failing step can be reached again.
  std::mt19937 random(20240611);
  std::vector<Live> live;
  auto random_size = [&]() -> int64_t {
    int kind = int(random() % 10);
    // The limit is itself a random power of two from 1 to 4096, so small classes come up as often
    // as large ones. A shift of 5 gives sizes 1 to 32.
    if (kind < 7) return int64_t(random() % (1u << (random() % 13))) + 1;  // 1 .. 4096
    if (kind < 9) return int64_t(4097 + random() % 16000);
    return -int64_t(random() % 3);  // 0 and below
  };
  auto fill = [&](Live& b, size_t from) {
    for (size_t i = from; i < b.shadow.size(); ++i) {
      b.shadow[i] = static_cast<uint8_t>(random());
      b.p[i] = b.shadow[i];
    }
  };
  auto matches = [](const Live& b) {
    // The data pointer of an empty vector may be null, which memcmp does not accept even for
    // length 0.
    return b.shadow.empty() || std::memcmp(b.p, b.shadow.data(), b.shadow.size()) == 0;
  };
  auto check_all = [&]() {
    std::vector<std::pair<uintptr_t, size_t>> spans;
    for (const Live& b : live) {
      ASSERT_TRUE(matches(b));
      // At least 1 is required even for an empty request, because BlockSize gives 0 for a pointer
      // that is no live block.
      ASSERT_GE(BlockSize(b.p), std::max<size_t>(b.shadow.size(), 1));
      spans.emplace_back(Address(b.p), BlockSize(b.p));
    }
    // Once sorted by address, comparing neighbours is enough to find any overlap.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
      ASSERT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first) << "blocks overlap";
    }
  };

  for (int step = 0; step < 30000; ++step) {
    int op = int(random() % 10);
    // An empty list always leads here, so the modulo by live.size() below never divides by zero.
    // At 600 blocks, the values meant for allocating fall through to Resize instead.
    if (live.empty() || (op < 4 && live.size() < 600)) {
      int64_t n = random_size();
      Live b{static_cast<uint8_t*>(Allocate(n)), std::vector<uint8_t>(size_t(std::max<int64_t>(n, 0)))};
      ASSERT_NE(b.p, nullptr);
      fill(b, 0);
      live.push_back(std::move(b));
    } else if (op < 7) {
      size_t k = random() % live.size();
      Live& b = live[k];
      ASSERT_TRUE(matches(b));
      int64_t n = random_size();
      auto* q = static_cast<uint8_t*>(Resize(b.p, n));
      if (n <= 0) {
        ASSERT_EQ(q, nullptr);
        // Resize has already freed the block, so only the record goes. Erasing it invalidates b,
        // hence the continue.
        live.erase(live.begin() + std::ptrdiff_t(k));
        continue;
      }
      ASSERT_NE(q, nullptr);
      b.p = q;
      // Only the common prefix must survive: from 40 to 100 bytes, 40 are compared and the other
      // 60 get new random bytes in both copies.
      size_t kept = std::min(b.shadow.size(), size_t(n));
      b.shadow.resize(size_t(n));
      ASSERT_TRUE(kept == 0 || std::memcmp(b.p, b.shadow.data(), kept) == 0)
          << "contents lost at step " << step;
      fill(b, kept);
    } else {
      size_t k = random() % live.size();
      ASSERT_TRUE(matches(live[k]));
      Free(live[k].p);
      live.erase(live.begin() + std::ptrdiff_t(k));
    }
    if (step % 1000 == 0) check_all();
  }
  check_all();
  for (Live& b : live) Free(b.p);
}

TEST(MemoryManagerDeathTest, AnImpossibleRequestShowsTheMessageAndExits253) {
  // This test does not use the fixture, so it has to initialise the allocator itself.
  ASSERT_TRUE(Initialise());
  // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
  // INT64_MAX rounded up to a multiple of 256 would be 2^63, beyond int64_t, while 2^41 rounds
  // without trouble and must fail for its size alone.
  EXPECT_EXIT(Allocate(INT64_MAX), testing::ExitedWithCode(253), "Insufficient Memory");
  EXPECT_EXIT(Allocate(int64_t{1} << 41), testing::ExitedWithCode(253), "Insufficient Memory");
  EXPECT_EXIT(Resize(Allocate(5000), INT64_MAX), testing::ExitedWithCode(253),
              "Insufficient Memory");
}

}  // namespace
}  // namespace kolvo::memory
