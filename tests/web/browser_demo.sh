#!/usr/bin/env bash
# The demo as one web page in headless Chromium, driven by the page's test
# hook (?ticks=N&input=LINES, the same lines as kolvo --input), must show
# the same screen as the native headless run of the same ticks, pixel for
# pixel, and hand WebAudio the same sound; a gamepad and the page's dialogs
# drive it too:
#   tests/web/browser_demo.sh
# Needs build/kolvo, build/kolvo-build and build-web/kolvo-web.html.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work=${WEB_TEST_DIR:-$root/build-web/browser}
builder=$root/build/kolvo-build runtime=$root/build/kolvo
page_runtime=${KOLVO_WEB_RUNTIME:-$root/build-web/kolvo-web.html}
input=$root/tests/demo/walk.input ticks=80
for needed in "$builder" "$runtime" "$page_runtime"; do
  [ -f "$needed" ] || { echo "browser demo: $needed is missing (build it first)" >&2; exit 2; }
done
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "browser demo: no chromium (scripts/web_build.sh installs it)" >&2; exit 2; }
rm -rf "$work" && mkdir -p "$work"

"$builder" --web examples/demo.kls --web-runtime "$page_runtime" -o "$work/demo.html"
"$builder" examples/demo.kls -c "$work/demo.klv"
set +e
"$runtime" --headless --ticks "$ticks" --input "$input" --screenshot "$work/native.png" \
  --audio-out "$work/native.wav" "$work/demo.klv"
native_code=$?
set -e

# One page load in headless Chromium: URL LOG SHOT PROFILE [FLAG...]. The
# wasm compiles in real time while virtual time runs on, so on a busy
# machine the budget can pass before the program starts: then it loads again.
run_page() {
  local url=$1 log=$2 shot=$3 profile=$4
  shift 4
  for attempt in 1 2 3; do
    rm -rf "$profile" "$shot"
    timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$profile" --virtual-time-budget=60000 --window-size=640,520 \
      --enable-logging=stderr --v=0 --screenshot="$shot" "$@" "$url" > "$log" 2>&1 || true
    if grep -q "kolvo-ended" "$log"; then return 0; fi
    echo "browser demo: the page did not run to its end (attempt $attempt)" >&2
  done
  return 1
}

query=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(open(sys.argv[1]).read()))' "$input")
run_page "file://$work/demo.html?ticks=$ticks&input=$query" "$work/browser.log" "$work/page.png" \
  "$work/profile" --autoplay-policy=no-user-gesture-required || true
[ -f "$work/page.png" ] || { echo "browser demo: no screenshot (see $work/browser.log)" >&2; exit 1; }

# The canvas is the page's top left corner, at the frame's size.
size=$(identify -format '%wx%h' "$work/native.png")
convert "$work/page.png" -crop "$size+0+0" +repage "$work/canvas.png"
differing=$(compare -metric AE "$work/canvas.png" "$work/native.png" "$work/diff.png" 2>&1 || true)
if [ "$differing" != "0" ]; then
  echo "browser demo: $differing pixels differ from the native run (see $work/diff.png)" >&2
  exit 1
fi
if ! grep -q "kolvo-ended $native_code\b" "$work/browser.log"; then
  echo "browser demo: the page did not report the run's end with $native_code (see $work/browser.log)" >&2
  exit 1
fi
# The sound the page queued on WebAudio is the native recording's, frame
# for frame: the same count and the same sum of magnitudes.
native_sound=$(python3 - "$work/native.wav" <<'WAV'
import struct, sys, wave
w = wave.open(sys.argv[1])
n = w.getnframes()
samples = struct.unpack('<%dh' % (n * w.getnchannels()), w.readframes(n))
print(n, sum(abs(s) for s in samples))
WAV
)
page_sound=$(grep -o 'kolvo-sound [0-9]* [0-9]*' "$work/browser.log" | head -1 | cut -d' ' -f2-)
if [ "$page_sound" != "$native_sound" ]; then
  echo "browser demo: the page's sound ($page_sound) differs from the native one ($native_sound)" >&2
  exit 1
fi

# A gamepad (the Gamepad API, stood in for by the page's script) held to the
# right from the start is the joystick: the hero walks the corridor and the
# run ends with the one coin it passes.
python3 - "$work/demo.html" "$work/pad.html" <<'PAD'
import sys
page = open(sys.argv[1]).read()
fake = ('<script>navigator.getGamepads = function () { return [{connected: true, '
        'axes: [1, 0], buttons: [{pressed: false}]}]; };</script>')
at = page.index('<canvas id="screen"')
open(sys.argv[2], 'w').write(page[:at] + fake + page[at:])
PAD
run_page "file://$work/pad.html?ticks=60" "$work/pad.log" "$work/pad.png" "$work/profile-pad" || true
if ! grep -q "kolvo-ended 1\b" "$work/pad.log"; then
  echo "browser demo: the gamepad run did not end with the one coin (see $work/pad.log)" >&2
  exit 1
fi
# Message boxes and the input dialog are the browser's modal confirm and
# prompt; answered as tests/programs/dialogs.input answers them (stood in
# for by the page's script), the program writes what it writes natively.
"$builder" --web tests/programs/dialogs.kls --web-runtime "$page_runtime" -o "$work/dialogs-plain.html"
python3 - "$work/dialogs-plain.html" "$work/dialogs.html" <<'DIALOGS'
import sys
page = open(sys.argv[1], encoding='utf-8').read()
fake = ('<script>var confirms = [true, false], prompts = ["Karel \u010capek", null];'
        'window.confirm = function () { return confirms.shift(); };'
        'window.prompt = function () { return prompts.shift(); };'
        'window.alert = function () {};</script>')
at = page.index('<canvas id="screen"')
open(sys.argv[2], 'w', encoding='utf-8').write(page[:at] + fake + page[at:])
DIALOGS
# Czech, as dialogs.env sets it: its code page keeps the answer's letters.
run_page "file://$work/dialogs.html?env=KOLVO_LANGUAGE%3D5" "$work/dialogs.log" "$work/dialogs.png" "$work/profile-dialogs" || true
grep -o '"kolvo-out [^"]*"' "$work/dialogs.log" | sed 's/^"kolvo-out //; s/"$//' > "$work/dialogs.out"
if ! diff <(tr -d '\r' < tests/programs/dialogs.out) "$work/dialogs.out" > "$work/dialogs.diff"; then
  echo "browser demo: the dialogs answered in the page differ from the native run:" >&2
  cat "$work/dialogs.diff" >&2
  exit 1
fi

echo "browser demo: the page's screen equals the native one ($size, tick $ticks, exit $native_code), so does its sound ($native_sound); the gamepad walks, the dialogs answer"
