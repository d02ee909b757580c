#!/usr/bin/env bash
# A backup whose phonebook holds one line of 200 MB (a contact name of 100 million characters),
# restored onto a copy of the demo phone and loaded by `memory`: the peak resident size of each
# whole tslctl process against the target of 1 GB, printed as met or missed. The restore fails, as
# it should (the phone refuses the name until it is cut), but must not need the memory of many
# copies of the name. Usage: bench/long_line.sh [BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
tslctl=$build/bin/tslctl
[ -x "$tslctl" ] || { echo "long_line: no $tslctl; build first" >&2; exit 2; }
TSL_DEPS_EXTRA="time perl" bash scripts/deps.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/tsl-long-line-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export TSL_PHONE_WAIT_MAX_MS=1
unset TSL_PHONE_IMAGE
mkdir -p "$HOME" "$work/backup"
cp data/phones/demo.json "$work/phone.json"
# UTF-16LE behind its byte-order mark, written a million characters at a time.
perl -e 'binmode STDOUT;
  sub u { my $s = shift; $s =~ s/(.)/$1\0/gs; $s }
  print "\xFF\xFE", u("200\tPIT_CONTACT\t202\t");
  my $chunk = "A\0" x 1000000; print $chunk for 1 .. 100;
  print u("\t208\t12345\r\n");' >"$work/backup/phonebook.csv"

ctl=("$tslctl" --registry "$work/registry.reg" --phone "$work/phone.json")
limit_kib=$((1024 * 1024))
status=0
for command in "restore --no-snapshot" "memory"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f %M -o "$work/rss" "${ctl[@]}" $command "$work/backup" </dev/null >"$work/out" 2>"$work/err" || true
  kib=$(tail -n 1 "$work/rss")
  verdict=met
  ((kib < limit_kib)) || { verdict=missed; status=1; }
  printf '%-22s peak %7d MiB (target below 1024 MiB): %s\n' "$command" $((kib / 1024)) "$verdict"
done
exit $status
