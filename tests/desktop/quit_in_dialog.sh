#!/usr/bin/env bash
# quit_in_dialog.sh KOLVO_BUILD KOLVO WORK_DIR: one SIGTERM while the desktop
# host shows a modal dialog ends the dialog and then the run, with the
# program's return code, as it ends a run that waits in its main loop.
set -uo pipefail
builder=$1 runtime=$2 work=$3
mkdir -p "$work"
"$builder" "$(dirname "$0")/quit_in_dialog.kls" -c "$work/quit_in_dialog.klv" || exit 1
env -u KOLVO_OPTIONS QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  "$runtime" "$work/quit_in_dialog.klv" 2>"$work/quit_in_dialog.err" &
pid=$!
sleep 2
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "FAIL: the run was still in its dialog 10 s after SIGTERM" >&2
  exit 1
fi
wait "$pid"
code=$?
[ "$code" = 7 ] || { echo "FAIL: exit code $code, expected 7" >&2; cat "$work/quit_in_dialog.err" >&2; exit 1; }
echo "a SIGTERM ended both dialogs and the run"
