#!/usr/bin/env bash
# Peak memory of `dorvanta decode` on the calendar with 10 000 and with 1 500 000 notes
# (about 1.4 MB and 175 MB): reading streams through one fixed buffer, so the
# two must stay within 1 MiB of each other. bench/compare.sh checks show and search
# likewise.
#   bench/memory.sh [BUILD_DIR]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_datafile" "$work/small.dat" 10000
"$build/bench/make_datafile" "$work/large.dat" 1500000

peak() { /usr/bin/time -f %M "$build/tools/dorvanta/dorvanta" decode "$1" 2>&1 >/dev/null | tail -n 1; }
small=$(peak "$work/small.dat")
large=$(peak "$work/large.dat")
printf 'decode %-10s %6s MB  peak %6s KiB\n' small "$(( $(stat -c %s "$work/small.dat") / 1000000 ))" "$small" \
                                                large "$(( $(stat -c %s "$work/large.dat") / 1000000 ))" "$large"
printf 'growth %d KiB (limit 1024)\n' $(( large - small ))
[ $(( large - small )) -le 1024 ]
