#!/usr/bin/env bash
# End-to-end start-up time, process start to exit: `kolvo --headless` on the
# console greeting (examples/hello.kls) and on the smallest well-formed
# container, side by side with `lua5.4 -e ''`; prints the ratios to Lua.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
runs=${2:-200}
lua=${LUA:-lua5.4}
kolvo="$build_dir/kolvo"
fixtures="$build_dir/launcher_fixtures"
if [ ! -f "$fixtures/well_formed.klv" ]; then
  "$build_dir/kolvo_launcher_fixtures" "$fixtures" "$kolvo"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/kolvo-build" "$root/examples/hello.kls" -c "$work/hello.klv"
command -v hyperfine >/dev/null 2>&1 || { echo "hyperfine is needed (scripts/setup.sh installs it)" >&2; exit 1; }
hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/t.json" \
  "$kolvo --headless $work/hello.klv" "$kolvo --headless $fixtures/well_formed.klv" "$lua -e ''" >/dev/null
python3 - "$work/t.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
lua = r[2]["mean"]
print("%-28s %9s %9s %9s" % ("start-up", "mean_ms", "median_ms", "x_lua"))
for name, x in (("kolvo hello", r[0]), ("kolvo smallest container", r[1]), ("lua5.4 -e ''", r[2])):
    print("%-28s %9.2f %9.2f %9.2f" % (name, x["mean"] * 1e3, x["median"] * 1e3, x["mean"] / lua))
PY
