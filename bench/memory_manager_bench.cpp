// The runtime's allocator against the C library's malloc/free on the mixes the
// runtime produces: short-lived small blocks, batches of mixed sizes freed in
// random order, and buffers grown step by step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/memory_manager.h"

namespace {

struct Kolvo {
  static void* Allocate(int64_t n) { return kolvo::memory::Allocate(n); }
  static void Free(void* p) { kolvo::memory::Free(p); }
  static void* Resize(void* p, int64_t n) { return kolvo::memory::Resize(p, n); }
};

struct Malloc {
  static void* Allocate(int64_t n) { return std::malloc(size_t(n)); }
  static void Free(void* p) { std::free(p); }
  static void* Resize(void* p, int64_t n) { return std::realloc(p, size_t(n)); }
};

template <class Allocator>
void AllocateFreeSameSize(benchmark::State& state) {
  kolvo::memory::Initialise();
  const int64_t size = state.range(0);
  for (auto _ : state) {
    void* p = Allocator::Allocate(size);
    benchmark::DoNotOptimize(p);
    Allocator::Free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

// Sizes skewed towards the small end, as texts and value bodies are.
std::vector<int64_t> MixedSizes(size_t count, int64_t largest) {
  std::mt19937 random(7);
  std::vector<int64_t> sizes(count);
  for (int64_t& n : sizes) {
    int64_t limit = int64_t{1} << (random() % 13);
    n = std::min<int64_t>(largest, 1 + int64_t(random() % uint64_t(limit)));
    if (random() % 16 == 0) n = 4097 + int64_t(random() % 12000);  // a few large ones
  }
  return sizes;
}

template <class Allocator>
void MixedBatch(benchmark::State& state) {
  kolvo::memory::Initialise();
  const size_t count = size_t(state.range(0));
  const std::vector<int64_t> sizes = MixedSizes(count, 4096);
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  std::vector<void*> blocks(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      blocks[i] = Allocator::Allocate(sizes[i]);
      *static_cast<char*>(blocks[i]) = char(i);
    }
    for (size_t i : order) Allocator::Free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(count));
}

template <class Allocator>
void GrowByResize(benchmark::State& state) {
  kolvo::memory::Initialise();
  const int64_t step = state.range(0);
  for (auto _ : state) {
    void* p = nullptr;
    for (int64_t n = step; n <= 65536; n += step) {
      p = Allocator::Resize(p, n);
      static_cast<char*>(p)[n - 1] = 1;
    }
    Allocator::Free(p);
  }
}

BENCHMARK_TEMPLATE(AllocateFreeSameSize, Kolvo)->Arg(16)->Arg(64)->Arg(1024)->Arg(4096)->Arg(8192);
BENCHMARK_TEMPLATE(AllocateFreeSameSize, Malloc)->Arg(16)->Arg(64)->Arg(1024)->Arg(4096)->Arg(8192);
BENCHMARK_TEMPLATE(MixedBatch, Kolvo)->Arg(1000)->Arg(20000);
BENCHMARK_TEMPLATE(MixedBatch, Malloc)->Arg(1000)->Arg(20000);
BENCHMARK_TEMPLATE(GrowByResize, Kolvo)->Arg(64)->Arg(1024);
BENCHMARK_TEMPLATE(GrowByResize, Malloc)->Arg(64)->Arg(1024);

}  // namespace
