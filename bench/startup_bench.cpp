// Start-up up to the container check, in process, and its largest step alone
// (unpacking the colour lookup table). bench/startup_bench.sh times the whole
// process from outside.
#include <benchmark/benchmark.h>

#include "program/color_table_setup.h"
#include "program/startup.h"
#include "values/palette.h"
#include "functions/factorial_table.h"
#include "host/headless/headless_host.h"
#include "tests/launcher/fixture_bytes.h"

namespace {

void BM_StartUpToContainerCheck(benchmark::State& state) {
  const kolvo::fixtures::Bytes container = kolvo::fixtures::MinimalContainer();
  kolvo::HeadlessHost host;
  kolvo::StartupInputs inputs;
  inputs.command_line = "well_formed.klv";
  inputs.container = container.data();
  inputs.container_size = container.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kolvo::StartUp(host, inputs));
  }
}
BENCHMARK(BM_StartUpToContainerCheck)->Unit(benchmark::kMicrosecond);

void BM_UnpackColorLookupTable(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kolvo::UnpackColorLookupTable());
  }
}
BENCHMARK(BM_UnpackColorLookupTable)->Unit(benchmark::kMicrosecond);

void BM_OtherTables(benchmark::State& state) {
  for (auto _ : state) {
    kolvo::BuildStdPalette();
    kolvo::BuildIndexToColorTable();
    kolvo::BuildFactorialTable();
    kolvo::BuildShadeTable();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OtherTables)->Unit(benchmark::kMicrosecond);

}  // namespace
