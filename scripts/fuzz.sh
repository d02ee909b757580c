#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, makes their seed corpora from the demo phone and runs
# each for SECONDS (default 60). Usage: scripts/fuzz.sh [SECONDS] [BUILD_DIR]
# A finding stops its target and leaves the input as crash-* / leak-* in BUILD_DIR/fuzz-runs/.
set -euo pipefail
cd "$(dirname "$0")/.."
TSL_DEPS_EXTRA="clang libclang-rt-14-dev" bash scripts/deps.sh

seconds=${1:-60}
build=${2:-build-fuzz}
root=$(pwd)
CXX=clang++ cmake -S . -B "$build" -DTSL_FUZZ=ON -DTSL_SANITIZE=address,undefined -DTSL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_backup_part fuzz_backup_phone fuzz_regfile fuzz_phone_image fuzz_manifest tslctl tsleng qclsim

# Seeds: the demo phone's backup and a phone of 3,000 contacts (its backup is larger than 64 KB),
# the model table, and the shipped phone images.
corpus="$build/fuzz-corpus"
rm -rf "$corpus" && mkdir -p "$corpus"/{backup,regfile,image,manifest}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
export TSL_REGISTRY="$work/registry.reg"
cp data/phones/demo.json "$work/demo.json"
"$build/bin/tslctl" --quiet --phone "$work/demo.json" backup "$work/demo" >/dev/null 2>&1 || true
python3 - "$work/big.json" <<'PY'
import json, sys
image = json.load(open("data/phones/demo.json"))
phone = image["phonebook"]["phone"]
phone["capacity"] = 5000
phone["contacts"] = [{"location": i, "fields": [[1, "Person %d" % i], [9, "+3584%07d" % i], [4, "p%d@example.org" % i]]}
                     for i in range(1, 3001)]
json.dump(image, open(sys.argv[1], "w"))
PY
"$build/bin/tslctl" --quiet --phone "$work/big.json" backup "$work/big" >/dev/null 2>&1 || true
cp "$work"/demo/*.csv "$work"/big/phonebook.csv "$corpus/backup/" 2>/dev/null || true
cp "$work"/big/phonebook.csv "$corpus/backup/big-phonebook.csv" 2>/dev/null || true
cp data/registry/models.reg "$corpus/regfile/"
python3 - "$corpus/regfile/big.reg" <<'PY'
import sys
lines = ["Windows Registry Editor Version 5.00", ""]
for i in range(2000):
    lines += ["[HKEY_LOCAL_MACHINE\\Software\\Test\\Key%d]" % i, '"Name"="value %d"' % i, '"Number"=dword:%08x' % i,
              '"Bytes"=hex:01,02,03,04', ""]
open(sys.argv[1], "w").write("\n".join(lines))
PY
cp data/phones/*.json "$work/big.json" "$corpus/image/"
cp "$work/demo/backup.json" "$corpus/manifest/demo.json" 2>/dev/null || true
cp "$work/big/backup.json" "$corpus/manifest/big.json" 2>/dev/null || true

runs="$build/fuzz-runs"
mkdir -p "$runs"
status=0
for pair in fuzz_backup_part:backup fuzz_backup_phone:backup fuzz_regfile:regfile fuzz_phone_image:image fuzz_manifest:manifest; do
  target=${pair%%:*}
  seeds="$corpus/${pair##*:}"
  echo "== $target: $seeds, ${seconds} s"
  mkdir -p "$runs/$target"
  # -max_len lets the mutations grow past the 64 KB seeds.
  if ! (cd "$runs/$target" && "$root/$build/bin/$target" -max_total_time="$seconds" -max_len=1048576 \
          -rss_limit_mb=4096 -print_final_stats=1 "$root/$seeds" 2>&1 | tail -n 12); then
    status=1
  fi
  if ls "$runs/$target"/crash-* "$runs/$target"/leak-* "$runs/$target"/timeout-* >/dev/null 2>&1; then
    echo "!! $target found an input that breaks it: $(ls "$runs/$target"/crash-* "$runs/$target"/leak-* "$runs/$target"/timeout-* 2>/dev/null)"
    status=1
  fi
done
exit $status
