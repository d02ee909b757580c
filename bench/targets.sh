#!/usr/bin/env bash
# Whole tslctl processes on copies of the demo phone holding N contacts (a name and three
# numbers each), against iconv on the same files in the same run, and the performance targets
# met or missed. Usage: bench/targets.sh [BUILD_DIR]   (default build/; TSL_BENCH_RUNS=5)
# The times are medians of TSL_BENCH_RUNS runs; the memory is the largest resident size seen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${TSL_BENCH_RUNS:-5}
tslctl=$build/bin/tslctl
[ -x "$tslctl" ] || { echo "targets: no $tslctl; build first" >&2; exit 2; }
# jq reads the benchmark output and edits the phone copies; time measures the peak memory.
TSL_DEPS_EXTRA="jq time" bash scripts/deps.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/tsl-targets-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A home of the run's own: the registry, the snapshots and the phone copies never touch the user's.
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
# The simulated phone's settle pauses are no work of the engine.
export TSL_PHONE_WAIT_MAX_MS=1
unset TSL_PHONE_IMAGE
registry=$work/registry.reg

make_image() {  # N OUT
  jq -c --argjson n "$1" '.phonebook.phone.capacity = $n
    | .phonebook.phone.contacts = [range(1; $n + 1) | {location: ., fields: [
        [1, "Contact Name \(.)"], [7, "+3580\(.)"], [9, "+35840\(.)"], [8, "+3589\(.)"]]}]' \
    data/phones/demo.json >"$2"
}

# Runs "$@" once; prints "SECONDS KIB" (wall time, peak resident size). Fails with the command.
run_once() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out" 2>"$work/err" || {
    echo "targets: failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  }
  end=$EPOCHREALTIME
  echo "$(calc "$end - $start") $(tail -n 1 "$work/rss")"
}

# Runs "$@" $runs times; sets SEC (median) and KIB (peak).
measure() {
  local i times=() peak=0 t k
  for ((i = 0; i < runs; i++)); do
    read -r t k < <(run_once "$@")
    times+=("$t")
    ((k > peak)) && peak=$k
  done
  SEC=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
  KIB=$peak
}

calc() { awk "BEGIN { print ($1) }"; }
fmt() { printf '%.3f' "$1"; }
declare -A backup restore snap load iconv rss snaprss

for n in 10000 100000; do
  image=$work/phone-$n.json
  dir=$work/backup-$n
  make_image "$n" "$image"
  ctl=("$tslctl" --registry "$registry" --phone "$image")
  "${ctl[@]}" info >/dev/null 2>&1  # registers on first use
  measure "${ctl[@]}" backup "$dir"
  backup[$n]=$SEC
  measure "${ctl[@]}" restore --yes --no-snapshot "$dir"
  restore[$n]=$SEC rss[$n]=$KIB
  measure "${ctl[@]}" restore --yes "$dir"
  snap[$n]=$SEC snaprss[$n]=$KIB
  rm -rf "$XDG_STATE_HOME/tessel/snapshots"
  measure "${ctl[@]}" memory "$dir"
  load[$n]=$SEC
  measure iconv -f UTF-16LE -t UTF-8 "$dir"/*.csv
  iconv[$n]=$SEC
  printf 'N=%-6s backup %s s  restore --no-snapshot %s s (peak %d MiB)  restore %s s (peak %d MiB)  memory %s s  iconv %s s (%.1fx)  image %d MB  backup files %d KB\n' \
    "$n" "$(fmt "${backup[$n]}")" "$(fmt "${restore[$n]}")" $((rss[$n] / 1024)) "$(fmt "${snap[$n]}")" \
    $((snaprss[$n] / 1024)) "$(fmt "${load[$n]}")" "$(fmt "${iconv[$n]}")" \
    "$(calc "${load[$n]} / ${iconv[$n]}")" $(($(stat -c %s "$image") / 1000000)) \
    $(($(cat "$dir"/*.csv | wc -c) / 1000))
done

# The loaded tree's bytes per stored field, from the benchmark's counting allocator.
bytes_per_field=
if [ -x "$build/bin/paths_bench" ]; then
  bytes_per_field=$(TSL_BENCH_DIR=$work "$build/bin/paths_bench" --benchmark_filter='BM_LoadBackup/100000' \
    --benchmark_format=json 2>/dev/null | jq '.benchmarks[0].bytes_per_field')
fi

met=0 missed=0
target() {  # NAME FIGURE CONDITION
  if [ "$(calc "$3")" = 1 ]; then
    printf 'met     %-58s %s\n' "$1" "$2"
    met=$((met + 1))
  else
    printf 'MISSED  %-58s %s\n' "$1" "$2"
    missed=$((missed + 1))
  fi
}

big=100000 small=10000
echo
target "backup of $big contacts under 0.5 s" "$(fmt "${backup[$big]}") s" "${backup[$big]} < 0.5"
target "restore --no-snapshot of $big contacts under 0.5 s" "$(fmt "${restore[$big]}") s" "${restore[$big]} < 0.5"
target "restore with snapshot under backup + restore" \
  "$(fmt "${snap[$big]}") s vs $(fmt "$(calc "${backup[$big]} + ${restore[$big]}")") s" \
  "${snap[$big]} < ${backup[$big]} + ${restore[$big]}"
target "loading the backup at most 2x iconv" \
  "$(printf '%.2fx' "$(calc "${load[$big]} / ${iconv[$big]}")")" "${load[$big]} <= 2 * ${iconv[$big]}"
if [ -n "$bytes_per_field" ] && [ "$bytes_per_field" != null ]; then
  target "at most 120 bytes per stored field in a loaded tree" "$(printf '%.0f' "$bytes_per_field") B" \
    "$bytes_per_field <= 120"
else
  target "at most 120 bytes per stored field in a loaded tree" "(no paths_bench)" "0"
fi
target "peak memory of a $big-contact restore under 150 MiB" "$((rss[$big] / 1024)) MiB" "${rss[$big]} < 150 * 1024"
for path in backup restore snap load; do
  declare -n times=$path
  target "$big / $small time ratio of $path at most 11" \
    "$(printf '%.1f' "$(calc "${times[$big]} / ${times[$small]}")")" "${times[$big]} <= 11 * ${times[$small]}"
done
echo "$met met, $missed missed"
