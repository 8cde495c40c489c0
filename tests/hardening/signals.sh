#!/bin/bash
# Termination signals end a run the way closing its window does: the first
# SIGTERM or SIGINT becomes the quit message and the run ends through its
# normal end sequence (exit 0, the screenshot written); a second one ends a
# program that no longer looks at its messages at once, with 128 + signal.
# Usage: signals.sh KOLVO KOLVO_BUILD SOURCE_DIR WORK_DIR
set -u
kolvo=$1 builder=$2 source=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

"$builder" "$source/recursion_fanout.kls" -c "$work/fanout.klv" || fail "build fanout"
"$builder" "$source/console_wait.kls" -c "$work/wait.klv" || fail "build wait"

# Waits up to 20 s for process $1 to end; its exit code in $status.
await() {
  local pid=$1
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "process $pid did not end"; }
  wait "$pid"
  status=$?
}

# Waits up to 20 s until $1 is a file that is not empty or a folder that
# holds a file: the run has got that far, its handlers are in place.
await_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    [ -d "$1" ] && [ -n "$(ls -A "$1")" ] && return 0
    sleep 0.1
  done
  fail "nothing in $1 after 20 s"
}

# The first signal: a program deep in recursion without any loop ends normally.
for sig in TERM INT; do
  "$kolvo" --headless --screenshot "$work/shot_$sig.png" --frames "$work/frames_$sig" \
    "$work/fanout.klv" &
  pid=$!
  await_file "$work/frames_$sig"
  kill -"$sig" "$pid"
  await "$pid"
  [ "$status" = 0 ] || fail "SIG$sig: exit $status, expected 0"
  [ -s "$work/shot_$sig.png" ] || fail "SIG$sig: the end sequence wrote no screenshot"
  echo "SIG$sig: quit message, exit 0"
done

# The desktop host sees the request too (Qt's offscreen platform needs no
# display); a runtime built without it says so with 252 and is skipped.
if QT_QPA_PLATFORM=offscreen "$kolvo" --ticks 1 "$work/fanout.klv" >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen "$kolvo" --screenshot "$work/shot_desktop.png" \
    --frames "$work/frames_desktop" "$work/fanout.klv" &
  pid=$!
  await_file "$work/frames_desktop"
  kill -TERM "$pid"
  await "$pid"
  [ "$status" = 0 ] || fail "desktop SIGTERM: exit $status, expected 0"
  [ -s "$work/shot_desktop.png" ] || fail "desktop SIGTERM: no screenshot"
  echo "desktop SIGTERM: quit message, exit 0"
fi

# A second signal: the program waits in a console read that no message ends.
mkfifo "$work/input" || fail "mkfifo"
exec 3<>"$work/input"
for sig in TERM INT; do
  rm -f "$work/wait_$sig.out"
  "$kolvo" --headless "$work/wait.klv" <"$work/input" >"$work/wait_$sig.out" &
  pid=$!
  await_file "$work/wait_$sig.out"
  kill -"$sig" "$pid"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "SIG$sig: one signal ended a blocked read"
  kill -"$sig" "$pid"
  await "$pid"
  want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] || fail "second SIG$sig: exit $status, expected $want"
  echo "second SIG$sig: exit $status"
done
exec 3>&-

# A pipe is a script source too.
printf '3 close\n' | "$kolvo" --headless --input /dev/stdin "$work/fanout.klv"
status=$?
[ "$status" = 0 ] || fail "script from a pipe: exit $status"
echo "script from a pipe: exit 0"
