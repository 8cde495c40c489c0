#!/usr/bin/env bash
# The demo: set-up, build, then build examples/hello.kls into an executable
# and run it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target kolvo kolvo-build
mkdir -p build/examples
build/kolvo-build examples/hello.kls -o build/examples/hello
echo "== build/examples/hello"
set +e
build/examples/hello
code=$?
set -e
echo "== exit code $code"
exit $code
