#!/usr/bin/env bash
# Builds the engine and the client and runs the main job on the built-in demo phone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/bin/tslctl ]; then
  out=${1:-backup}
  build/bin/tslctl backup "$out"
  echo "Backup written to $out:"
  ls -l "$out"
else
  echo "Built. The client tslctl is not part of the build yet."
fi
