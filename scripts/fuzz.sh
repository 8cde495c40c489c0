#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DKOLVO_FUZZ=ON -DKOLVO_WERROR=ON -DKOLVO_TESTS=OFF -DKOLVO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
shopt -s nullglob
# The whole-run target starts from real programs: the end-to-end programs
# and the examples, built by this tree's builder.
run_seeds="$build_dir/corpus-program_run_fuzz"
mkdir -p "$run_seeds"
for source in tests/programs/*.kls examples/*.kls; do
  "$build_dir/kolvo-build" "$source" -c "$run_seeds/$(basename "$source" .kls).klv" >/dev/null 2>&1 || true
done
for target in "$build_dir"/*_fuzz; do
  # The corpus folders match the pattern too.
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  # Absolute: a target may change its working folder (the whole-run target
  # works in a sandbox), and libFuzzer reads the corpus files as it goes.
  corpus="$PWD/$build_dir/corpus-$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done
