#!/usr/bin/env bash
# tslctl import on vCard and iCalendar files holding one very long property, in every shape the
# readers treat apart (one line, folded, escaped, quoted-printable, another character set, lists,
# parameters), at 1 MB and 10 MB: the 10 MB file may take at most 12 times as long as the 1 MB
# one. Usage: bench/import_lengths.sh [BUILD_DIR]   (default build/; TSL_BENCH_RUNS=3)
# The times are medians of TSL_BENCH_RUNS runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${TSL_BENCH_RUNS:-3}
tslctl=$build/bin/tslctl
[ -x "$tslctl" ] || { echo "import_lengths: no $tslctl; build first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tsl-import-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A home of the run's own: nothing of the user's is read or written.
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export TSL_REGISTRY=$work/registry.reg
mkdir -p "$HOME"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]

def fold(line, keep=False):
    parts = [line[:75]] + [" " + line[i:i + 74] for i in range(75, len(line), 74)]
    return "\r\n".join(parts)

def ics(body, kind="VEVENT"):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:" + kind + "\r\nUID:1\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART:20240101T100000\r\n" + body + "\r\nEND:" + kind +
            "\r\nEND:VCALENDAR\r\n")

def vcf(body, version="4.0"):
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\nFN:Bench\r\n" + body + "\r\nEND:VCARD\r\n"

shapes = {
    "ics-one-line": lambda n: ics("SUMMARY:" + "A" * n),
    "ics-folded": lambda n: ics(fold("SUMMARY:" + "A" * n)),
    "ics-escapes": lambda n: ics("SUMMARY:" + "a\\,\\;\\n" * (n // 7)),
    "ics-note": lambda n: ics("DESCRIPTION:" + "A" * n, "VJOURNAL"),
    "ics-x-property": lambda n: ics("X-TESSEL-KIND:CALL\r\nX-TESSEL-NAME:" + "A" * n),
    "ics-list": lambda n: ics("SUMMARY:s\r\nCATEGORIES:" + "ab," * (n // 3) + "ab"),
    "ics-parameter": lambda n: ics("SUMMARY;X-P=" + "A" * n + ":s"),
    "ics-parameters": lambda n: ics("SUMMARY" + ";X-P=a" * (n // 6) + ":s"),
    "vcf-one-line": lambda n: vcf("NOTE:" + "A" * n),
    "vcf-folded": lambda n: vcf(fold("NOTE:" + "A" * n)),
    "vcf-folded-2.1": lambda n: vcf(fold("NOTE:" + "A" * n), "2.1"),
    "vcf-escapes": lambda n: vcf("NOTE:" + "a\\,\\;\\n" * (n // 7)),
    "vcf-quoted-printable": lambda n: vcf("NOTE;ENCODING=QUOTED-PRINTABLE:" + "=41=42=\r\n" * (n // 9) + "=43", "2.1"),
    "vcf-charset": lambda n: vcf("NOTE;CHARSET=ISO-8859-1:" + "\xe9" * n).encode("latin-1"),
    "vcf-number": lambda n: vcf("TEL:tel:" + "%31" * (n // 3)),
    "vcf-address": lambda n: vcf("ADR:" + "a;" * (n // 2)),
    "vcf-list": lambda n: vcf("CATEGORIES:" + "ab," * (n // 3) + "ab"),
    "vcf-types": lambda n: vcf("TEL;TYPE=" + "home," * (n // 5) + "cell:1"),
    "vcf-parameters": lambda n: vcf("TEL" + ";X-P=a" * (n // 6) + ":1"),
}
for name, make in shapes.items():
    for mb in (1, 10):
        text = make(mb * 1000 * 1000)
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        ext = name[:3]
        with open(f"{work}/{name}-{mb}.{ext}", "wb") as f:
            f.write(data)
print(" ".join(shapes), file=open(f"{work}/shapes", "w"))
PY

# Runs tslctl import FILE OUT $runs times; prints the median wall time in seconds.
median() {
  local i start end times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    start=$EPOCHREALTIME
    "$tslctl" --quiet import "$1" "$work/out" >/dev/null 2>"$work/err" || {
      echo "import_lengths: tslctl import $1 failed:" >&2
      head -c 500 "$work/err" >&2
      exit 1
    }
    end=$EPOCHREALTIME
    times+=("$(awk "BEGIN { print $end - $start }")")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

missed=0
printf '%-22s %9s %9s %7s\n' shape "1 MB (s)" "10 MB (s)" ratio
for shape in $(cat "$work/shapes"); do
  ext=${shape:0:3}
  one=$(median "$work/$shape-1.$ext")
  ten=$(median "$work/$shape-10.$ext")
  # Below 20 ms the start of the process is all that is measured: the 1 MB time counts as 20 ms.
  ratio=$(awk "BEGIN { b = $one < 0.02 ? 0.02 : $one; printf \"%.1f\", $ten / b }")
  verdict=met
  awk "BEGIN { exit !($ratio > 12) }" && { verdict=missed; missed=1; }
  printf '%-22s %9.3f %9.3f %7s  %s\n' "$shape" "$one" "$ten" "$ratio" "$verdict"
done
[ "$missed" = 0 ] && echo "target (10 MB at most 12 times 1 MB): met" || echo "target (10 MB at most 12 times 1 MB): missed"
