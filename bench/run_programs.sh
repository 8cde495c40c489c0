#!/usr/bin/env bash
# Runs the language benchmarks: every bench/programs/NAME.kls is built with
# kolvo-build and run with `kolvo --headless`, side by side with NAME.lua
# (Lua 5.4) and NAME.py (Python 3), which run the same algorithm. Prints each
# median wall-clock time, process start included, and the ratios Kolvo / Lua
# and Kolvo / Python. Where the outputs are expected to differ, NAME.note
# says why and is printed instead of a warning.
#
#   bench/run_programs.sh [BUILD_DIR] [NAME ...]
#
# BUILD_DIR (default: build) must hold kolvo and kolvo-build; when it is a
# CMake build tree, both are brought up to date first. Timing uses hyperfine
# when it is installed, otherwise /usr/bin/time. RUNS (default 5) sets the
# number of timed runs, LUA and PYTHON the peer interpreters. Not part of the
# test run: nothing here passes or fails on speed.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
runs=${RUNS:-5}
lua=${LUA:-lua5.4}
python=${PYTHON:-python3}
programs_dir=$root/bench/programs

if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target kolvo kolvo-build >"$build/run_programs_build.log" 2>&1 ||
    { echo "building kolvo failed, see $build/run_programs_build.log" >&2; exit 1; }
fi
kolvo=$build/kolvo
builder=$build/kolvo-build
for tool in "$kolvo" "$builder"; do
  [ -x "$tool" ] || { echo "missing $tool (give the build directory as the first argument)" >&2; exit 1; }
done

have() { command -v "$1" >/dev/null 2>&1; }
have "$lua" || echo "note: $lua not found; Lua columns stay empty" >&2
have "$python" || echo "note: $python not found; Python columns stay empty" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for source in "$programs_dir"/*.kls; do names+=("$(basename "$source" .kls)"); done
fi

# Median seconds of a shell command over $runs runs (after one warm-up run;
# the mean without hyperfine).
measure() {
  local command=$1
  if have hyperfine; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/timing.json" "$command" \
      >/dev/null 2>&1 || { echo "n/a"; return; }
    "$python" -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
      "$work/timing.json" 2>/dev/null || echo "n/a"
  else
    local total=0 k seconds
    bash -c "$command" >/dev/null 2>&1
    for ((k = 0; k < runs; k++)); do
      seconds=$( { /usr/bin/time -f %e bash -c "$command" >/dev/null 2>/dev/null; } 2>&1 | tail -1)
      total=$(awk -v a="$total" -v b="$seconds" 'BEGIN { print a + b }')
    done
    awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.4f\n", t / n }'
  fi
}

ratio() {
  if [ "$1" = n/a ] || [ "$2" = n/a ]; then echo n/a; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "n/a" }'
}

# The three implementations must agree before their times mean anything.
check_outputs() {
  local name=$1 kolvo_out lua_out python_out note=$programs_dir/$name.note
  kolvo_out=$("$kolvo" --headless "$work/$name.klv" | tr -d '\r')
  differ() {
    if [ -f "$note" ]; then
      echo "note: $name: Kolvo printed '$kolvo_out', $1 '$2': $(cat "$note")" >&2
    else
      echo "warning: $name: Kolvo printed '$kolvo_out', $1 '$2'" >&2
    fi
  }
  if have "$lua" && [ -f "$programs_dir/$name.lua" ]; then
    lua_out=$("$lua" "$programs_dir/$name.lua")
    [ "$kolvo_out" = "$lua_out" ] || differ Lua "$lua_out"
  fi
  if have "$python" && [ -f "$programs_dir/$name.py" ]; then
    python_out=$("$python" "$programs_dir/$name.py")
    [ "$kolvo_out" = "$python_out" ] || differ Python "$python_out"
  fi
}

printf '%-14s %10s %10s %10s %12s %12s\n' benchmark kolvo_s lua_s python_s kolvo/lua kolvo/python
for name in "${names[@]}"; do
  source=$programs_dir/$name.kls
  [ -f "$source" ] || { echo "no benchmark $name" >&2; continue; }
  "$builder" "$source" -c "$work/$name.klv" || { echo "kolvo-build failed on $source" >&2; continue; }
  check_outputs "$name"
  kolvo_s=$(measure "'$kolvo' --headless '$work/$name.klv'")
  lua_s=n/a
  python_s=n/a
  if have "$lua" && [ -f "$programs_dir/$name.lua" ]; then lua_s=$(measure "'$lua' '$programs_dir/$name.lua'"); fi
  if have "$python" && [ -f "$programs_dir/$name.py" ]; then python_s=$(measure "'$python' '$programs_dir/$name.py'"); fi
  printf '%-14s %10s %10s %10s %12s %12s\n' "$name" "$kolvo_s" "$lua_s" "$python_s" \
    "$(ratio "$kolvo_s" "$lua_s")" "$(ratio "$kolvo_s" "$python_s")"
done
