#!/usr/bin/env bash
# Regenerates docs/elements.md from the function code table: run it after
# adding or changing an element or its description (base/func_code_table.cpp,
# base/func_code_descriptions.inc). Builds kolvo-build in build/ when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KOLVO_BUILD_DIR:-build}
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target kolvo-build >/dev/null
"$build_dir/kolvo-build" --elements-md > docs/elements.md.new
mv docs/elements.md.new docs/elements.md
echo "docs/elements.md updated"
