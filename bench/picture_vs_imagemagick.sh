#!/bin/sh
# Filtered scaling of the 640 x 480 benchmark picture to 1280 x 960: ours
# (picture_bench, Mitchell-Netravali cubic in the colour form, one thread)
# against ImageMagick's `convert -filter Mitchell -resize 1280x960!` on the
# same picture written as a PNG.
#
# ImageMagick is timed by wall clock over RUNS runs, once with the resize and
# once only reading the PNG; the difference is its resize time. It is timed
# with its default threads and with one thread.
#
# Usage: bench/picture_vs_imagemagick.sh [BUILD_DIR] [RUNS]
set -eu

build=${1:-build}
runs=${2:-20}
bench="$build/picture_bench"
if [ ! -x "$bench" ]; then
  echo "no $bench: cmake --build $build --target picture_bench" >&2
  exit 1
fi
if ! convert -version 2>/dev/null | grep -q ImageMagick; then
  echo "ImageMagick missing, installing it" >&2
  apt-get install -y imagemagick >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$work/picture.png"
"$bench" --write-png "$picture"

# Mean milliseconds per run of `convert "$@"`.
time_convert() {
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    convert "$@"
    i=$((i + 1))
  done
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v n="$runs" 'BEGIN { printf "%.2f", (e - s) / n / 1e6 }'
}

read_only=$(time_convert "$picture" null:)
resize=$(time_convert "$picture" -filter Mitchell -resize '1280x960!' null:)
read_only_1=$(time_convert -limit thread 1 "$picture" null:)
resize_1=$(time_convert -limit thread 1 "$picture" -filter Mitchell -resize '1280x960!' null:)

# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,...;
# the median of five repetitions.
ours_line=$("$bench" --benchmark_filter='^BM_ScaleFiltered/dither:0$' --benchmark_format=csv \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep '^"BM_ScaleFiltered/dither:0_median"')
ours=$(echo "$ours_line" | awk -F, '{ printf "%.2f", $3 }')
unit=$(echo "$ours_line" | awk -F, '{ gsub(/"/, "", $5); print $5 }')
if [ "$unit" != "ms" ]; then
  echo "unexpected time unit '$unit' from picture_bench" >&2
  exit 1
fi

awk -v ours="$ours" -v r="$read_only" -v z="$resize" -v r1="$read_only_1" -v z1="$resize_1" 'BEGIN {
  im = z - r; im1 = z1 - r1
  printf "640x480 -> 1280x960, Mitchell filter, mean ms per run\n"
  printf "  ours (one thread, median of 5)       %8.2f\n", ours
  printf "  ImageMagick, default threads: total  %8.2f  reading only %8.2f  resize %8.2f\n", z, r, im
  printf "  ImageMagick, one thread:      total  %8.2f  reading only %8.2f  resize %8.2f\n", z1, r1, im1
  printf "  ratio ImageMagick resize / ours: default threads %.2f, one thread %.2f\n", im / ours, im1 / ours
  printf "  ratio ImageMagick whole command / ours:           %.2f\n", z / ours
}'
