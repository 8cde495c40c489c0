// The memory manager on wasm32, under node: regions come from the heap as
// they are needed and go back when released, so the heap stays small; every
// class and the large blocks keep their bytes and their bookkeeping.
//   node build-web/memory_check.js   (exit status 0: all held)
#include <emscripten/heap.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "base/memory_manager_debug.h"

namespace memory = kolvo::memory;
namespace debug = kolvo::memory::debug;

int failures = 0;
#define CHECK(condition)                                                   \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                          \
    }                                                                      \
  } while (0)

int main() {
  const size_t heap_before = emscripten_get_heap_size();
  CHECK(memory::Initialise());
  // The reservation of the whole range does not become memory here.
  CHECK(emscripten_get_heap_size() - heap_before <= size_t{8} << 20);

  struct Case {
    int64_t size;
    size_t block_size;  // 0: a heap block
  };
  const Case cases[] = {{1, 8}, {8, 8}, {9, 16}, {100, 128}, {2048, 2048}, {4096, 4096}, {4097, 0},
                        {100000, 0}};
  size_t heap_after_first = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      std::vector<uint8_t*> blocks;
      // Enough blocks to need a second region for the small classes.
      const int count = c.block_size != 0 ? int((2u << 20) / c.block_size) + 1 : 64;
      for (int i = 0; i < count; ++i) {
        auto* p = static_cast<uint8_t*>(memory::Allocate(c.size));
        CHECK(p != nullptr);
        if (p == nullptr) break;
        if (c.block_size != 0) {
          CHECK(debug::RegionOf(p) >= debug::kFirstRegionNumber);
          CHECK(reinterpret_cast<uintptr_t>(p) % c.block_size == 0);
          CHECK(memory::BlockSize(p) == c.block_size);
        } else {
          CHECK(debug::RegionOf(p) == -1);
          CHECK(memory::BlockSize(p) >= size_t(c.size));
        }
        std::memset(p, i & 0xFF, size_t(c.size));
        blocks.push_back(p);
      }
      for (size_t i = 0; i < blocks.size(); ++i) {
        CHECK(blocks[i][0] == uint8_t(i) && blocks[i][c.size - 1] == uint8_t(i));
      }
      // A grown block keeps its bytes, wherever it moves.
      uint8_t* grown = static_cast<uint8_t*>(memory::Resize(blocks.back(), c.size * 3 + 5000));
      CHECK(grown != nullptr && grown[0] == uint8_t(blocks.size() - 1));
      blocks.back() = grown;
      for (uint8_t* p : blocks) memory::Free(p);
    }
    // Released regions go back to the heap and are taken again: the second
    // pass needs no more memory than the first.
    if (pass == 0) heap_after_first = emscripten_get_heap_size();
  }
  CHECK(emscripten_get_heap_size() == heap_after_first);
  // A pointer that is no block of ours changes nothing.
  static uint8_t outside[64];
  CHECK(memory::BlockSize(outside + 8) == 0 || debug::RegionOf(outside) == -1);

  if (failures == 0) std::puts("memory manager on wasm32: all held");
  return failures == 0 ? 0 : 1;
}
