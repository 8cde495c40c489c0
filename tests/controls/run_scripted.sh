#!/usr/bin/env bash
# Builds a program and runs it headless with an input script:
#   run_scripted.sh KOLVO_BUILD KOLVO PROGRAM.kls SCRIPT.input WORK_DIR
# Standard output must equal SCRIPT.out (when present) and the exit code
# SCRIPT.code (0 when missing); with SCRIPT.err, standard error must hold
# its line.
set -uo pipefail
builder=$1 runtime=$2 source=$3 script=$4 work=$5
base=${script%.input}
name=$(basename "$base")
mkdir -p "$work"
container="$work/$name.klv"
"$builder" "$source" -c "$container" || { echo "FAIL $name: cannot build $source" >&2; exit 1; }
"$runtime" --headless --ticks 2000 --input "$script" "$container" > "$work/$name.actual" 2> "$work/$name.stderr"
code=$?
expected_code=0
[ -f "$base.code" ] && expected_code=$(tr -d ' \r\n' < "$base.code")
status=0
if [ "$code" != "$expected_code" ]; then
  echo "FAIL $name: exit code $code, expected $expected_code" >&2
  cat "$work/$name.stderr" >&2
  status=1
fi
if [ -f "$base.out" ] && ! cmp -s "$work/$name.actual" "$base.out"; then
  echo "FAIL $name: output differs:" >&2
  diff "$base.out" "$work/$name.actual" >&2
  status=1
fi
if [ -f "$base.err" ] && ! grep -qF "$(cat "$base.err")" "$work/$name.stderr"; then
  echo "FAIL $name: standard error lacks: $(cat "$base.err")" >&2
  cat "$work/$name.stderr" >&2
  status=1
fi
[ $status -eq 0 ] && echo "ok $name"
exit $status
