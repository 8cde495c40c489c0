#!/usr/bin/env bash
# examples/scores.kls end to end, on a drive C: of its own:
#   scores_check.sh KOLVO_BUILD KOLVO WORK_DIR
# Players in turn answer the input dialog (the virtual clock picks each run's
# score: 78, 56 or 35), one cancels it. The score file must hold the five best
# entries, best first and equal scores in the order they came, and each run's
# message box (told on standard error in a headless run) the table.
set -euo pipefail
builder=$1 runtime=$2 work=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/data"
"$builder" "$source_dir/examples/scores.kls" -c "$work/scores.klv"
file="$work/data/kolvo/drive_c/kolvo-examples/scores.txt"
declare -A clock=([78]='2001-01-01 00:00:00' [56]='2001-01-02 00:00:00' [35]='2001-01-03 05:00:00')

# run SCORE ANSWER EXPECTED_FILE_LINES...: one run, then the file and the box.
run() {
  local score=$1 answer=$2
  shift 2
  local shown
  shown=$(env -u KOLVO_OPTIONS -u KOLVO_LANGUAGE XDG_DATA_HOME="$work/data" KOLVO_CLOCK="${clock[$score]}" \
    "$runtime" --headless --input <(printf '%s\n' "$answer") "$work/scores.klv" 2>&1 >/dev/null |
    grep '^kolvo: message box' || true)
  local want_file="" want_box="" line
  for line in "$@"; do
    want_file+="$line"$'\r\n'
    [ "${line%% *}" = 0 ] || want_box+="${line/ /   }\\r\\n"
  done
  if [ "$(cat "$file"; echo .)" != "$want_file." ]; then
    echo "FAIL after '$answer': the file holds" >&2; od -c "$file" >&2; exit 1
  fi
  if [ "$shown" != "kolvo: message box \"High scores\": $want_box" ]; then
    echo "FAIL after '$answer': the message box was: $shown" >&2; exit 1
  fi
}

run 78 'answer text Ada' '78 Ada' '0 ' '0 ' '0 ' '0 '
run 56 'answer text Bob' '78 Ada' '56 Bob' '0 ' '0 ' '0 '
run 35 'answer text Cy' '78 Ada' '56 Bob' '35 Cy' '0 ' '0 '
run 78 'answer text Dee' '78 Ada' '78 Dee' '56 Bob' '35 Cy' '0 '
run 56 'answer cancel' '78 Ada' '78 Dee' '56 Bob' '35 Cy' '0 '
run 56 'answer text Eve' '78 Ada' '78 Dee' '56 Bob' '56 Eve' '35 Cy'
run 78 'answer text Fay Li' '78 Ada' '78 Dee' '78 Fay Li' '56 Bob' '56 Eve'
echo "scores: the five best kept best first; a cancel keeps the table"
