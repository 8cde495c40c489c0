#!/usr/bin/env bash
# Prints a 32 x 32 red picture on the headless printer's 4800 x 6600 page and
# checks the page: scale 570 (4560 x 4560 device pixels), centred
# horizontally, at the top; a second print is a second file.
#   print_check.sh KOLVO_BUILD KOLVO SOURCE_DIR WORK_DIR
set -euo pipefail
builder=$1 runtime=$2 source=$3 work=$4
mkdir -p "$work"
cat > "$work/print.kls" <<KLS
picture dot = png "$source/tests/programs/assets/red_square.png"
main {
  body {
    console_mode
    if { if_cond(print_picture(dot)) then { console_write("printed") } }
    print_picture(dot)
  }
}
KLS
"$builder" "$work/print.kls" -c "$work/print.klv"
rm -f "$work/page.png" "$work/page-2.png"
out=$("$runtime" --headless --print-to "$work/page.png" "$work/print.klv" 2>/dev/null)
[ "$out" = "printed" ] || { echo "FAIL: the program said '$out'"; exit 1; }
[ -f "$work/page-2.png" ] || { echo "FAIL: no second page"; exit 1; }
size=$(identify -format '%wx%h' "$work/page.png")
[ "$size" = "4800x6600" ] || { echo "FAIL: page of $size"; exit 1; }
pixel() { convert "$work/page.png" -format "%[pixel:p{$1,$2}]" info:; }
red=$(pixel 120 0)
check() {
  local got
  got=$(pixel "$1" "$2")
  if [ "$got" != "$3" ]; then echo "FAIL: pixel $1,$2 is $got, expected $3"; exit 1; fi
}
[ "$red" != "$(pixel 0 0)" ] || { echo "FAIL: nothing printed at the top"; exit 1; }
check 4679 4559 "$red"   # the last pixel of the picture
check 119 0 "$(pixel 0 0)"
check 4680 0 "$(pixel 0 0)"
check 120 4560 "$(pixel 0 0)"
check 0 0 "srgb(255,255,255)"
echo "page checked"
