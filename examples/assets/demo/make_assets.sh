#!/usr/bin/env bash
# Draws the demo's icons and the hero's sprite sheet with ImageMagick. Every
# colour is an exact palette colour, and antialiasing is off, so the builder
# maps each pixel to its palette index without rounding. The shadow marker
# (97, 30, 111) becomes the shadow index: it darkens whatever lies beneath.
set -euo pipefail
cd "$(dirname "$0")"

# Palette colours used here.
WOOD=#D7A77E; WOOD_SEAM=#AF8867; WOOD_DARK=#83664D
MORTAR=#A2A2A2; BRICK=#AF3131; BRICK_LIGHT=#D73C3C; BRICK_DARK=#832525
GOLD=#FFB600; GOLD_RIM=#AF7D00; GOLD_SHINE=#FFFF80
SHADOW='rgb(97,30,111)'
SUIT=#0080FF; SUIT_EDGE=#0058AF; SKIN=#FFC696; SKIN_EDGE=#AF8867
CAP=#D70000; CAP_EDGE=#830000; EYE=#000000; MOUTH=#AF4F4F
NEAR_FOOT=#2E2E2E; FAR_FOOT=#5C5C5C

draw() { convert -size "$1" "$2" +antialias "${@:4}" "$3"; }

# Floor: four wooden planks with staggered joints.
draw 32x32 xc:$WOOD floor.png -fill $WOOD_SEAM \
  -draw 'line 0,7 31,7' -draw 'line 0,15 31,15' -draw 'line 0,23 31,23' -draw 'line 0,31 31,31' \
  -draw 'line 10,0 10,6' -draw 'line 26,8 26,14' -draw 'line 4,16 4,22' -draw 'line 19,24 19,30' \
  -fill $WOOD_DARK -draw 'point 22,3' -draw 'point 7,11' -draw 'point 14,19' -draw 'point 28,27'

# Wall: bricks in mortar, each lit from the top left.
brick_args=()
for row in 0 1 2 3; do
  y0=$((row * 8)); y1=$((y0 + 6))
  if (( row % 2 == 0 )); then xs="0 16"; else xs="-8 8 24"; fi
  for x in $xs; do
    x0=$x; x1=$((x + 14))
    brick_args+=(-fill $BRICK -draw "rectangle $x0,$y0 $x1,$y1"
                 -fill $BRICK_LIGHT -draw "line $x0,$y0 $x1,$y0" -draw "line $x0,$y0 $x0,$y1"
                 -fill $BRICK_DARK -draw "line $((x0 + 1)),$y1 $x1,$y1")
  done
done
draw 32x32 xc:$MORTAR wall.png "${brick_args[@]}"

# Coin: a gold coin lying on the floor plank pattern.
convert floor.png +antialias \
  -fill $WOOD_SEAM -draw 'ellipse 16,25 9,3 0,360' \
  -fill $GOLD -stroke $GOLD_RIM -draw 'circle 16,15 16,6' \
  -stroke none -fill $GOLD_RIM -draw 'rectangle 15,10 17,20' \
  -fill $GOLD_SHINE -draw 'line 11,12 13,9' -draw 'point 12,12' \
  coin.png

# The hero: 3 phases across (standing, left foot forward, right foot forward)
# and 4 directions down (right, up, left, down).
frame() {  # direction phase output
  local dir=$1 phase=$2 out=$3
  local lf=0 rf=0 la=0 ra=0
  if (( phase == 1 )); then lf=1; rf=-1; la=-1; ra=1; fi
  if (( phase == 2 )); then lf=-1; rf=1; la=1; ra=-1; fi
  local args=(-fill "$SHADOW" -draw 'ellipse 16,29 10,2 0,360')
  case $dir in
    front|back)
      args+=(-fill $NEAR_FOOT -draw "rectangle 11,$((24 + lf)) 14,$((27 + lf))"
                              -draw "rectangle 18,$((24 + rf)) 21,$((27 + rf))"
             -fill $SUIT -stroke $SUIT_EDGE -draw 'roundrectangle 10,14 22,24 3,3'
             -draw "rectangle 7,$((15 + la)) 9,$((20 + la))" -draw "rectangle 23,$((15 + ra)) 25,$((20 + ra))"
             -fill $CAP -stroke $CAP_EDGE -draw 'circle 16,10 16,3')
      if [[ $dir == front ]]; then
        args+=(-stroke $SKIN_EDGE -fill $SKIN -draw 'ellipse 16,12 5,4 0,360' -stroke none
               -fill $EYE -draw 'rectangle 13,11 14,12' -draw 'rectangle 18,11 19,12'
               -fill $MOUTH -draw 'line 15,14 17,14'
               -fill $CAP_EDGE -draw 'line 10,7 22,7')
      else
        args+=(-stroke none -fill $CAP_EDGE -draw 'line 12,12 20,12' -draw 'line 13,14 19,14')
      fi
      ;;
    side)
      # Facing right; the left-facing row is its mirror image.
      local near=$((lf * 3)) far=$((rf * 3))
      args+=(-fill $FAR_FOOT -draw "rectangle $((15 + far)),24 $((19 + far)),27"
             -fill $NEAR_FOOT -draw "rectangle $((13 + near)),24 $((17 + near)),27"
             -fill $SUIT -stroke $SUIT_EDGE -draw 'roundrectangle 10,14 22,24 3,3'
             -fill $CAP -stroke $CAP_EDGE -draw 'circle 16,10 16,3'
             -stroke $SKIN_EDGE -fill $SKIN -draw 'ellipse 19,12 4,4 0,360' -stroke none
             -fill $CAP -draw 'rectangle 20,6 25,7' -fill $CAP_EDGE -draw 'line 20,8 25,8'
             -fill $EYE -draw 'rectangle 20,11 21,12'
             -fill $SUIT -stroke $SUIT_EDGE -draw "rectangle $((15 + la * 2)),16 $((17 + la * 2)),21")
      ;;
  esac
  convert -size 32x32 xc:none +antialias "${args[@]}" "$out"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rows=()
for dir in right up left down; do
  cells=()
  for phase in 0 1 2; do
    f=$tmp/$dir$phase.png
    case $dir in
      right) frame side $phase "$f" ;;
      left) frame side $phase "$f"; convert "$f" -flop "$f" ;;
      up) frame back $phase "$f" ;;
      down) frame front $phase "$f" ;;
    esac
    cells+=("$f")
  done
  convert "${cells[@]}" +append "$tmp/row_$dir.png"
  rows+=("$tmp/row_$dir.png")
done
convert "${rows[@]}" -append +repage hero.png
