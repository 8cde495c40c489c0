#!/usr/bin/env bash
# Runs end-to-end programs on the browser build of the runtime, under node,
# headless, and compares their output and exit code as the native run does:
#   tests/web/run_programs.sh [NAME...]
# Without names every program of tests/programs runs but those that need
# what the browser build does not have (music, MPEG in WAVE). Needs the native
# builder (build/kolvo-build, or KOLVO_BUILD) and build-web/kolvo.js (or
# KOLVO_WEB_JS) from scripts/web_build.sh.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
builder=${KOLVO_BUILD:-$root/build/kolvo-build}
runtime_js=${KOLVO_WEB_JS:-$root/build-web/kolvo.js}
work=${WEB_TEST_DIR:-$root/build-web/programs}
for needed in "$builder" "$runtime_js"; do
  if [ ! -f "$needed" ]; then
    echo "web tests: $needed is missing (build it first)" >&2
    exit 2
  fi
done
mkdir -p "$work"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS=${NODE_OPTIONS:---no-experimental-fetch}

# The runtime as a command, so the native driver runs it unchanged.
wrapper=$work/kolvo-web
printf '#!/usr/bin/env bash\nexec node %q "$@"\n' "$runtime_js" > "$wrapper"
chmod +x "$wrapper"

# What the browser build lacks: music (no synthesizer) and MPEG in WAVE
# (sound_values decodes one; libsndfile is built without mpg123).
skip_re='^(music_play|sound_values)$'
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for source in tests/programs/*.kls; do
    name=$(basename "$source" .kls)
    [[ $name =~ $skip_re ]] && continue
    names+=("$name")
  done
fi

passed=0 failed=()
for name in "${names[@]}"; do
  if bash tests/programs/run_program.sh "$builder" "$wrapper" "tests/programs/$name.kls" "$work" > "$work/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed+=("$name")
    sed 's/^/  /' "$work/$name.log" | head -20
  fi
done
echo "web programs: $passed passed, ${#failed[@]} failed${failed:+ (${failed[*]})}"
[ ${#failed[@]} -eq 0 ]
