#!/usr/bin/env bash
# Names every include that points from a lower layer of the system into a
# higher one. The layers, bottom to top:
#   base -> values -> functions display input system sound controls -> program -> app
# host sits beside base: every folder may use it, and it uses none of them.
# Folders of one level may include each other. Exit 1 when any include points up.
set -euo pipefail
cd "$(dirname "$0")/.."

level_of() {
  case "$1" in
    host) echo 0 ;;
    base) echo 0 ;;
    values) echo 1 ;;
    functions | display | input | system | sound | controls) echo 2 ;;
    program) echo 3 ;;
    app) echo 4 ;;
    *) echo "" ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=${file%%/*}
  from_level=$(level_of "$from")
  [ -n "$from_level" ] || continue
  while IFS= read -r target; do
    to=${target%%/*}
    to_level=$(level_of "$to")
    [ -n "$to_level" ] || continue
    if [ "$from" = host ] && [ "$to" != host ]; then
      echo "$file includes $target: the host uses none of the system"
      bad=1
    elif [ "$to_level" -gt "$from_level" ]; then
      echo "$file includes $target: $from is below $to"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.h' '*.cpp')

if [ "$bad" -ne 0 ]; then
  echo "check_layers: includes point up (see the layer order at the top of this script)" >&2
  exit 1
fi
echo "check_layers: every include points down or sideways"
