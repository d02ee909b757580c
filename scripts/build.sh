#!/usr/bin/env bash
# Builds everything but the benchmarks, tests included, and runs nothing: for a check that
# another compiler or build type builds. Usage: scripts/build.sh BUILD_DIR [CMAKE_OPTION...]
#   scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
#   CXX=clang++ scripts/build.sh build-clang
# TSL_WERROR=ON in the environment makes warnings errors (as CI builds).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${CXX:-}" in
  *clang*) TSL_DEPS_EXTRA=clang bash scripts/deps.sh ;;
  *) bash scripts/deps.sh ;;
esac

build=${1:?usage: scripts/build.sh BUILD_DIR [CMAKE_OPTION...]}
shift
cmake -S . -B "$build" -DTSL_BUILD_BENCH=OFF -DTSL_WERROR="${TSL_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
