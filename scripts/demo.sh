#!/usr/bin/env bash
# Builds the engine and the client and runs the main job: a backup of the demo phone (the
# per-user copy tslctl makes of it on first use) into a folder, default ./backup.
# Usage: scripts/demo.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build -DTSL_WERROR="${TSL_WERROR:-OFF}" >/dev/null
cmake --build build -j "$(nproc)"

out=${1:-backup}
build/bin/tslctl backup "$out"
echo "Backup written to $out:"
ls -l "$out"
