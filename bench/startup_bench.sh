#!/usr/bin/env bash
# End-to-end start-up time: `kolvo --headless` on the smallest well-formed
# container, process start to exit. Uses hyperfine when installed, else a loop.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build_dir=${1:-build}
runs=${2:-100}
kolvo="$build_dir/kolvo"
fixtures="$build_dir/launcher_fixtures"
if [ ! -f "$fixtures/well_formed.klv" ]; then
  "$build_dir/kolvo_launcher_fixtures" "$fixtures" "$kolvo"
fi
container="$fixtures/well_formed.klv"
if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 10 --runs "$runs" "$kolvo --headless $container"
else
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$kolvo" --headless "$container"; done
  end=$(date +%s%N)
  echo "mean: $(( (end - start) / runs / 1000 )) us over $runs runs"
fi
