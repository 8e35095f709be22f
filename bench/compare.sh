#!/usr/bin/env bash
# The whole-process comparison on the calendar plus a million notes (about 110 MB),
# warm page cache, all commands side by side in one hyperfine run:
#   dorvanta show FILE 15.06        against  wc -l FILE           (at most 1.5 times)
#   dorvanta search FILE <absent>   against  grep -c -F <bytes>   (at most 1.3 times)
#   both against the plain pass (std::getline, decode whole, trim): 4 and 2 times faster
# then the peak memory of show and search from the calendar alone to the million notes
# (at most 1 MiB more), and TMain::ShowDate against the scan plus the widget updates.
#   bench/compare.sh [BUILD_DIR] [NOTES]      (ROUNDS and RUNS set the repetitions)
# Needs hyperfine (Debian: apt-get install hyperfine) and GNU time (/usr/bin/time).
# Prints the figures and the targets; exits 1 when a target is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
notes=${2:-1000000}
dorvanta=$build/tools/dorvanta/dorvanta
plain=$build/bench/plain_pass
for tool in hyperfine /usr/bin/time iconv; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

big=$work/notes.dat
none=$work/calendar.dat
"$build/bench/make_datafile" "$big" "$notes"
"$build/bench/make_datafile" "$none" 0
fragment=чщчщ # in no calendar text and no generated note
printf '%s' "$fragment" | iconv -f UTF-8 -t WINDOWS-1251 >"$work/fragment"
cat "$big" "$none" >/dev/null

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; $(uname -sr)"
echo "File: calendar + $notes notes, $(( $(stat -c %s "$big") / 1000000 )) MB; fragment $fragment"
echo

# grep runs byte by byte, as the fragment's bytes are Windows-1251: under LC_ALL=C.
# Under a UTF-8 locale those bytes are no valid text and grep is many times slower;
# that figure is shown as well, but the target is set against the byte-wise one.
# The commands take turns in rounds of a few runs each, so that a busy spell of the
# machine weighs on all of them alike; a figure is the median over the rounds.
rounds=${ROUNDS:-8}
for round in $(seq "$rounds"); do
  LC_ALL=C hyperfine -N --style basic --warmup 2 --runs "${RUNS:-5}" -i --export-csv "$work/round$round.csv" \
    -n wc "wc -l $big" \
    -n show "$dorvanta show $big 15.06" \
    -n plain-show "$plain show $big 15.06" \
    -n grep "grep -c -F -f $work/fragment $big" \
    -n grep-utf8 "env LC_ALL=C.UTF-8 grep -c -F -f $work/fragment $big" \
    -n search "$dorvanta search $big $fragment" \
    -n plain-search "$plain search $big $fragment" >"$work/hyperfine.txt" 2>&1
done

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# time NAME: the median over the rounds, in ms. per A B: the median over the rounds of A / B.
time_of() { awk -F, -v name="$1" '$1 == name { print $4 * 1000 }' "$work"/round*.csv | median; }
per() {
  for file in "$work"/round*.csv; do
    awk -F, -v a="$1" -v b="$2" '$1 == a { x = $4 } $1 == b { y = $4 } END { print x / y }' "$file"
  done | median
}
missed=0
# check LABEL VALUE OP LIMIT: prints the figure and whether it keeps the limit.
check() {
  if awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN { exit !((op == "<=") ? v <= l : v >= l) }'; then
    printf '  %-44s %8s   target %s %s   met\n' "$1" "$2" "$3" "$4"
  else
    printf '  %-44s %8s   target %s %s   NOT MET\n' "$1" "$2" "$3" "$4"
    missed=1
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Medians of $rounds rounds of ${RUNS:-5} runs (ms):"
for name in wc show plain-show grep grep-utf8 search plain-search; do
  printf '  %-14s %8s\n' "$name" "$(time_of $name)"
done
echo
echo "Ratios (medians over the rounds):"
check "show / wc -l" "$(per show wc)" "<=" 1.5
check "plain pass / show (times faster)" "$(per plain-show show)" ">=" 4
check "search / grep -c -F (LC_ALL=C)" "$(per search grep)" "<=" 1.3
printf '  %-44s %8s\n' "search / grep -c -F (LC_ALL=C.UTF-8)" "$(per search grep-utf8)"
check "plain pass / search (times faster)" "$(per plain-search search)" ">=" 2
echo
echo "Peak memory (KiB, /usr/bin/time %M), calendar alone -> with the notes:"
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
for command in "show 15.06" "search $fragment"; do
  set -- $command
  small=$(peak "$dorvanta" "$1" "$none" "$2")
  large=$(peak "$dorvanta" "$1" "$big" "$2")
  check "dorvanta $1: $small -> $large, growth" "$(( large - small ))" "<=" 1024
done

echo
echo "ShowDate in the window (offscreen), medians of 12, taking turns (ms):"
QT_QPA_PLATFORM=offscreen "$build/bench/show_bench" --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/show.csv"
shown() { awk -F, -v name="\"$1_median\"" '$1 == name { printf "%.2f", $3 }' "$work/show.csv"; }
for name in ShowDateBigFile ScanDayBigFile ShowDateSamePage ScanDaySamePage; do
  printf '  %-18s %8s\n' "$name" "$(shown $name)"
done
# The widget updates: ShowDate on a file that holds the same page and nothing else, less
# its own scan.
budget=$(awk -v a="$(shown ScanDayBigFile)" -v b="$(shown ShowDateSamePage)" -v c="$(shown ScanDaySamePage)" \
  'BEGIN { printf "%.2f", a + b - c }')
check "ShowDate / (scan + widget updates)" "$(ratio "$(shown ShowDateBigFile)" "$budget")" "<=" 1.05
exit $missed
