#!/usr/bin/env bash
# Builds one end-to-end program and runs it headless:
#   run_program.sh KOLVO_BUILD KOLVO PROGRAM.kls WORK_DIR
# Standard output must equal PROGRAM.out (no output when the file is missing)
# and the exit code PROGRAM.code (0 when missing); PROGRAM.env may set
# environment variables for the run, PROGRAM.options launcher options,
# PROGRAM.input its input script, and
# PROGRAM.disk lists the files the run must leave on its drive D:.
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 KOLVO_BUILD KOLVO PROGRAM.kls WORK_DIR" >&2
  exit 2
fi
builder=$1 runtime=$2 source=$3 work=$4
name=$(basename "$source" .kls)
dir=$(dirname "$source")
mkdir -p "$work"
container="$work/$name.klv"
actual="$work/$name.actual"

if ! "$builder" "$source" -c "$container"; then
  echo "FAIL $name: kolvo-build could not build $source" >&2
  exit 1
fi

# NAME.env, when present, holds environment assignments for the run, one
# NAME=VALUE a line (blank lines and # comments are skipped).
assignments=()
if [ -f "$dir/$name.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    case "$line" in ''|'#'*) continue ;; esac
    assignments+=("$line")
  done < "$dir/$name.env"
fi

# NAME.options, when present, holds launcher options (such as --ticks N);
# NAME.input is the run's input script; NAME.audio, when present, describes
# the sound output: the run records it with --audio-out and audio_check.py
# compares it with the mixing rules.
options=()
if [ -f "$dir/$name.options" ]; then read -r -a options < "$dir/$name.options"; fi
if [ -f "$dir/$name.input" ]; then options+=(--input "$dir/$name.input"); fi
if [ -f "$dir/$name.audio" ]; then options+=(--audio-out "$work/$name.wav"); fi

# Every run gets fresh drives of its own, so nothing touches the real home:
# C: below $work/NAME.data, D: the folder $work/NAME.drive.
drive="$work/$name.drive"
rm -rf "$drive" "$work/$name.data"
mkdir -p "$drive" "$work/$name.data"
env XDG_DATA_HOME="$work/$name.data" KOLVO_DRIVES="D=$drive" "${assignments[@]}" \
  "$runtime" --headless "${options[@]}" "$container" > "$actual"
code=$?

expected_code=0
if [ -f "$dir/$name.code" ]; then expected_code=$(tr -d ' \r\n' < "$dir/$name.code"); fi
expected_out="$dir/$name.out"
if [ ! -f "$expected_out" ]; then expected_out=/dev/null; fi

status=0
if [ "$code" != "$expected_code" ]; then
  echo "FAIL $name: exit code $code, expected $expected_code" >&2
  status=1
fi
if ! cmp -s "$actual" "$expected_out"; then
  echo "FAIL $name: standard output differs from $expected_out:" >&2
  diff <(od -c "$expected_out") <(od -c "$actual") | head -20 >&2
  status=1
fi
# NAME.disk, when present, lists every file left on drive D: with its bytes.
if [ -f "$dir/$name.disk" ]; then
  listing=$(cd "$drive" && find . -type f | LC_ALL=C sort | while IFS= read -r file; do
    echo "${file#./}: $(od -An -v -tx1 "$file" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')"
  done)
  if ! diff <(tr -d '\r' < "$dir/$name.disk") <(echo "$listing") >&2; then
    echo "FAIL $name: the files on drive D: differ from $dir/$name.disk" >&2
    status=1
  fi
fi
if [ -f "$dir/$name.audio" ] &&
   ! python3 "$(dirname "$0")/audio_check.py" "$dir/$name.audio" "$work/$name.wav" >&2; then
  echo "FAIL $name: the sound output differs from $dir/$name.audio" >&2
  status=1
fi
if [ $status -eq 0 ]; then echo "ok $name (exit code $code)"; fi
exit $status
