#!/usr/bin/env bash
# The demo: set-up, build everything, then build an example into an
# executable of its own and run it.
#
#   bash scripts/demo.sh          the graphical demo, examples/demo.kls: walk
#                                 with the arrow keys, collect the coins, Esc ends
#   bash scripts/demo.sh hello    the console greeting, examples/hello.kls
#
# With a display the program runs in a window. Without one (or with a runtime
# built without the desktop host) it runs headless instead; the graphical demo
# then walks by itself with tests/demo/walk.input and its last screen is
# written to build/demo.png. KOLVO_BUILD_DIR names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOLVO_BUILD_DIR:-build}

example=${1:-demo}
source=examples/$example.kls
if [ ! -f "$source" ]; then
  echo "demo: there is no $source (try: demo, hello)" >&2
  exit 2
fi

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja
cmake --build "$build"
mkdir -p "$build/examples"
"$build/kolvo-build" "$source" -o "$build/examples/$example"
program=$build/examples/$example

# What a headless run needs besides the program: an end and a picture for a
# program that waits for the user.
headless_options=(--headless)
if [ "$example" = demo ]; then
  headless_options+=(--ticks 120 --input tests/demo/walk.input --screenshot "$build/demo.png")
fi

run_headless() {
  echo "== $program, headless: $1"
  if [ "$example" = demo ]; then rm -f "$build/demo.png"; fi
  set +e
  "$build/kolvo" "${headless_options[@]}" "$program"
  code=$?
  set -e
  if [ "$example" = demo ] && [ -f "$build/demo.png" ]; then
    echo "== the demo's last screen is in $build/demo.png"
  fi
}

# The windowed run: exit code 252 means the main window could not be opened.
windowless_code=252
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  run_headless "no display (DISPLAY is not set)"
else
  echo "== $program (in a window)"
  set +e
  "$program"
  code=$?
  set -e
  if [ $code -eq $windowless_code ]; then
    run_headless "no window could be opened"
  fi
fi

echo "== exit code $code"
# The demo's return code is the number of coins collected; only the runtime's
# own codes (251 and above) are failures.
if [ "$example" = demo ] && [ $code -lt 251 ]; then
  echo "== $code of 7 coins collected"
  exit 0
fi
exit $code
