// Speed of the file manager's byte paths (through the write buffer and the
// read cache, to a file in the temporary directory) and of name matching.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/memory_manager.h"
#include "host/file_names.h"
#include "system/file_manager.h"

namespace {

constexpr int64_t kFileBytes = 1 << 20;

// One file for the whole run, removed at its end.
struct BenchFile {
  std::string path;
  BenchFile() {
    path = (std::filesystem::temp_directory_path() / "kolvo-bench-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
  }
  ~BenchFile() { unlink(path.c_str()); }
};

std::string TemporaryFile() {
  static const BenchFile file;
  return file.path;
}

kolvo::TextValue Name() { return kolvo::TextValue::FromString(TemporaryFile().c_str()); }

void BM_WriteBytes(benchmark::State& state) {
  kolvo::memory::Initialise();
  for (auto _ : state) {
    kolvo::SetWriteName(Name());
    for (int64_t k = 0; k < kFileBytes; ++k) kolvo::WriteFileByte(static_cast<uint8_t>(k));
    kolvo::CloseFiles();
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_WriteBytes);

void BM_ReadBytes(benchmark::State& state) {
  kolvo::memory::Initialise();
  kolvo::SetWriteName(Name());
  for (int64_t k = 0; k < kFileBytes; ++k) kolvo::WriteFileByte(static_cast<uint8_t>(k));
  kolvo::CloseFiles();
  for (auto _ : state) {
    kolvo::SetReadName(Name());
    int64_t sum = 0;
    for (int64_t k = 0; k < kFileBytes; ++k) sum += kolvo::ReadFileByte();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_ReadBytes);

void BM_ReadLines(benchmark::State& state) {
  kolvo::memory::Initialise();
  kolvo::SetWriteName(Name());
  const kolvo::TextValue line = kolvo::TextValue::FromString("a line of forty characters, give or take");
  for (int k = 0; k < 20000; ++k) kolvo::WriteFileLine(line);
  kolvo::CloseFiles();
  for (auto _ : state) {
    kolvo::SetReadName(Name());
    for (int k = 0; k < 20000; ++k) benchmark::DoNotOptimize(kolvo::ReadFileLine());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ReadLines);

void BM_MatchWildcard(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kolvo::MatchesWildcard("*report*2024*.txt", "Quarterly_Report_of_2024_final.TXT"));
  }
}
BENCHMARK(BM_MatchWildcard);

}  // namespace
