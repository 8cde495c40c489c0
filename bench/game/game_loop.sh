#!/usr/bin/env bash
# The game-like loop of bench/game/game_loop.kls (100 walking sprites,
# drawing and key tests on every tick, 2000 ticks), run headless, where the
# virtual clock lets it go as fast as it can. Prints the ticks per second of
# CPU time (user + system over RUNS runs) and the ratio against the
# real tick rate of 18.20648 ticks per second: how many times faster than
# real time the whole program runs. CPU time is the mean over the runs.
#
#   bench/game/game_loop.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-5}
ticks=2000
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target kolvo kolvo-build >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/kolvo-build" "$root/bench/game/game_loop.kls" -c "$work/game_loop.klv"
command -v hyperfine >/dev/null 2>&1 || { echo "hyperfine is needed (scripts/setup.sh installs it)" >&2; exit 1; }
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/t.json" \
  "$build/kolvo --headless $work/game_loop.klv" >/dev/null
python3 - "$work/t.json" "$ticks" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
ticks = int(sys.argv[2])
cpu = r["user"] + r["system"]  # hyperfine keeps their means
wall = r["median"]
real_rate = 18.20648
print("%-12s %8s %10s %14s %12s" % ("benchmark", "cpu_s", "wall_s", "ticks_per_cpu_s", "x_real_time"))
print("%-12s %8.3f %10.3f %14.0f %12.1f" % ("game_loop", cpu, wall, ticks / cpu, ticks / cpu / real_rate))
PY
