// In a sanitizer build the allocator keeps free blocks and the slack past
// each request poisoned, so a write past a block's end that stays inside
// its region, or into a freed block, is reported like one past a malloc'ed
// block. Without the sanitizer there is nothing to see.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/memory_manager.h"

namespace kolvo::memory {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoisoned = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoisoned = true;
#else
constexpr bool kPoisoned = false;
#endif
#else
constexpr bool kPoisoned = false;
#endif

// Through a volatile pointer, so the compiler keeps the stray write.
void Touch(void* p, int64_t offset) { static_cast<volatile uint8_t*>(p)[offset] = 1; }

TEST(MemoryPoisonTest, StrayWritesInsideARegionAreReported) {
  if (!kPoisoned) GTEST_SKIP() << "not a sanitizer build";
  ASSERT_TRUE(Initialise());
  struct Case {
    const char* name;
    int64_t size;
    int64_t offset;
    bool freed;
  };
  const Case cases[] = {
      {"slack of a 16-byte block", 10, 12, false},
      {"last byte of a 4096-byte block", 3000, 4095, false},
      {"a freed small block", 64, 0, true},
      {"slack of a heap block", 5000, 5001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          void* p = Allocate(c.size);
          Touch(p, c.size - 1);  // the last requested byte is fine
          if (c.freed) Free(p);
          Touch(p, c.offset);
        },
        "AddressSanitizer");
  }
}

TEST(MemoryPoisonTest, RequestedBytesStayUsableAcrossResizeAndReuse) {
  ASSERT_TRUE(Initialise());
  // A block shrunk in place, grown back within its class, freed and taken
  // again: every requested byte can be written each time.
  auto* p = static_cast<uint8_t*>(Allocate(60));
  for (int64_t i = 0; i < 60; ++i) p[i] = 1;
  auto* q = static_cast<uint8_t*>(Resize(p, 20));
  ASSERT_EQ(q, p);
  for (int64_t i = 0; i < 20; ++i) q[i] = 2;
  q = static_cast<uint8_t*>(Resize(q, 64));
  for (int64_t i = 0; i < 64; ++i) q[i] = 3;
  Free(q);
  auto* r = static_cast<uint8_t*>(Allocate(64));
  for (int64_t i = 0; i < 64; ++i) r[i] = 4;
  Free(r);
}

}  // namespace
}  // namespace kolvo::memory
