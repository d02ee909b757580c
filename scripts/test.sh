#!/usr/bin/env bash
# Builds everything and runs every test. Usage: scripts/test.sh [BUILD_DIR] [SANITIZERS]
#   scripts/test.sh                          plain build in build/
#   scripts/test.sh build-asan address,undefined
# TSL_WERROR=ON in the environment makes warnings errors (as CI builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build=${1:-build}
sanitize=${2:-}
jobs=$(nproc)

# Benchmarks measure the plain build; a sanitizer build runs the tests only.
bench=ON
[ -n "$sanitize" ] && bench=OFF
cmake -S . -B "$build" -DTSL_SANITIZE="$sanitize" -DTSL_WERROR="${TSL_WERROR:-OFF}" -DTSL_BUILD_BENCH="$bench" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
