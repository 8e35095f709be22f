#!/usr/bin/env bash
# Peak memory and time of the window's first page on data files no writer of ours makes:
# a million notes on one day, one note line of 100 MB, five million empty lines inside
# one record. The window shows the first part of each pane, so its memory must not
# follow the file.
#   bench/window_memory.sh [BUILD_DIR]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dorvanta=$build/tools/dorvanta/dorvanta

# name, then a command that prints the plain text lines of the file
file() {
    local name=$1
    shift
    mkdir "$work/$name"
    "$@" | "$dorvanta" encode - "$work/$name/Dorvanta.dat"
}
record() { printf '*D03.08 день\n*T\n'; }
million_notes() { record; printf '*D00.00\n'; seq 1000000 | sed 's/^/*C08.03 заметка /'; }
long_note() { record; printf '*D00.00\n*C08.03 '; head -c 75000000 /dev/zero | tr '\0' x; printf '\n'; }
empty_lines() { record; awk 'BEGIN { for (i = 0; i < 5000000; i++) print "" }'; printf '*D00.00\n'; }

file notes million_notes
file line long_note
file empty empty_lines

for name in notes line empty; do
    size=$(( $(stat -c %s "$work/$name/Dorvanta.dat") / 1000000 ))
    result=$(cd "$work/$name" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M %e' "$build/bench/first_page" 08.03 2>&1 >/dev/null | tail -n 1)
    read -r peak seconds <<<"$result"
    printf '%-6s %5s MB  first page %6s s  peak %8s KiB\n' "$name" "$size" "$seconds" "$peak"
done
