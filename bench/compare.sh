#!/usr/bin/env bash
# The whole-process comparison on the calendar plus a million notes (about 117 MB), warm
# page cache, all commands side by side in one hyperfine run:
#   dorvanta show FILE 15.06           against  wc -l FILE and cat FILE
#   dorvanta search FILE FRAGMENT      against  grep -c -F -f PATTERN FILE (the fragment's
#                                      Windows-1251 bytes) and cat FILE, for every fragment
#                                      of the table below
#   both against the plain pass (std::getline, decode whole, trim)
# then the peak memory of show and search from the calendar alone to the million notes
# (at most 1 MiB more), and TMain::ShowDate against the scan plus the widget updates.
#   bench/compare.sh [BUILD_DIR] [NOTES]      (ROUNDS and RUNS set the repetitions)
# The targets depend on the build: with the vector kernels (TERVALIA_VECTOR_KERNELS=ON)
# show at most 1.5 x wc -l, a search at most 1.0 x grep and 3 x cat; without them 2.5,
# 3 and 6. Needs hyperfine (Debian: apt-get install hyperfine) and GNU time (/usr/bin/time).
# Prints the figures, the processor's vector flags and the build's kind; exits 1 when a
# target is missed.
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

# The fragments: short and long, beginning with frequent and rare letters, one word or
# several, Latin and digits; none is in the calendar or the generated notes but the last,
# which only the note written last holds, so every search reads the whole file.
fragments=(
  "щъщъ"
  "ьъ"
  "Купить хлеб"
  "на ёлке зимой"
  "позвонить в полночь"
  "Сегодня ничего не отмечают, и никто не празднует именины"
  "Ctrl+Q"
  "31415"
  "тайник под третьей ступенькой"
)
big=$work/notes.dat
none=$work/calendar.dat
"$build/bench/make_datafile" "$big" "$notes"
"$build/bench/make_datafile" "$none" 0
"$dorvanta" note "$big" 31.12 "${fragments[-1]}" >/dev/null
cat "$big" "$none" >/dev/null

cache=$(awk -F': *' '/^cache size/ { print $2; exit }' /proc/cpuinfo)
flags=$(grep -m1 -o -w -E 'sse4_2|avx2|avx512f|avx512bw|avx512vbmi' /proc/cpuinfo | sort -u | tr '\n' ' ' || true)
grep -q TERVALIA_VECTOR_KERNELS:BOOL=OFF "$build/CMakeCache.txt" && vector=off || vector=on
grep -q TERVALIA_AVX512_KERNELS:BOOL=OFF "$build/CMakeCache.txt" && widest=AVX2 || widest="AVX-512 where there"
kind=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
if [ "$vector" = on ]; then
  build_kind="$kind, vector kernels on (widest: $widest)"
  show_limit=1.5 grep_limit=1.0 cat_limit=3
else
  build_kind="$kind, vector kernels off (plain paths)"
  show_limit=2.5 grep_limit=3 cat_limit=6
fi
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, cache $cache; $(uname -sr)"
echo "Vector flags: $flags"
echo "Build: $build_kind"
echo "File: calendar + $notes notes, $(( $(stat -c %s "$big") / 1000000 )) MB"
echo

# grep runs byte by byte, as the fragments' bytes are Windows-1251: under LC_ALL=C.
# The commands take turns in rounds of a few runs each, so that a busy spell of the
# machine weighs on all of them alike; a figure is the median over the rounds.
commands=(-n cat "cat $big" -n wc "wc -l $big" -n show "$dorvanta show $big 15.06"
          -n plain-show "$plain show $big 15.06")
for i in "${!fragments[@]}"; do
  printf '%s' "${fragments[$i]}" | iconv -f UTF-8 -t WINDOWS-1251 >"$work/fragment$i"
  commands+=(-n "grep$i" "grep -c -F -f $work/fragment$i $big" -n "search$i" "$dorvanta search $big '${fragments[$i]}'")
done
commands+=(-n plain-search "$plain search $big '${fragments[0]}'")
rounds=${ROUNDS:-6}
for round in $(seq "$rounds"); do
  LC_ALL=C hyperfine -N --style basic --warmup 1 --runs "${RUNS:-5}" -i --export-csv "$work/round$round.csv" \
    "${commands[@]}" >"$work/hyperfine.txt" 2>&1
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
    printf '  %-48s %8s   target %s %s   met\n' "$1" "$2" "$3" "$4"
  else
    printf '  %-48s %8s   target %s %s   NOT MET\n' "$1" "$2" "$3" "$4"
    missed=1
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Medians of $rounds rounds of ${RUNS:-5} runs (ms):"
for name in cat wc show plain-show plain-search; do
  printf '  %-14s %8s\n' "$name" "$(time_of $name)"
done
echo
echo "The day page:"
check "show / wc -l" "$(per show wc)" "<=" "$show_limit"
printf '  %-48s %8s\n' "show / cat" "$(per show cat)"
printf '  %-48s %8s\n' "plain pass / show (times faster)" "$(per plain-show show)"
echo
echo "Searches (ms: search, grep):"
for i in "${!fragments[@]}"; do
  printf '  %-60s %7s %7s\n' "${fragments[$i]}" "$(time_of "search$i")" "$(time_of "grep$i")"
  check "  / grep -c -F" "$(per "search$i" "grep$i")" "<=" "$grep_limit"
  check "  / cat" "$(per "search$i" cat)" "<=" "$cat_limit"
done
printf '  %-48s %8s\n' "plain pass / search ${fragments[0]} (times faster)" "$(per plain-search search0)"
echo
echo "Peak memory (KiB, /usr/bin/time %M), calendar alone -> with the notes:"
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
for command in "show 15.06" "search ${fragments[0]}"; do
  set -- $command
  small=$(peak "$dorvanta" "$1" "$none" "$2")
  large=$(peak "$dorvanta" "$1" "$big" "$2")
  check "dorvanta $1: $small -> $large, growth" "$(( large - small ))" "<=" 1024
done

if [ -x "$build/bench/show_bench" ]; then
  echo
  echo "ShowDate in the window (offscreen), medians of 12, taking turns (ms):"
  QT_QPA_PLATFORM=offscreen "$build/bench/show_bench" --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/show.csv"
  shown() { awk -F, -v name="\"$1_median\"" '$1 == name { printf "%.2f", $3 }' "$work/show.csv"; }
  for name in ShowDateBigFile ScanDayBigFile ShowDateSamePage ScanDaySamePage; do
    printf '  %-18s %8s\n' "$name" "$(shown $name)"
  done
  # The widget updates: ShowDate on a file that holds the same page and nothing else, less
  # its own scan.
  budget=$(awk -v a="$(shown ScanDayBigFile)" -v b="$(shown ShowDateSamePage)" -v c="$(shown ScanDaySamePage)" \
    'BEGIN { printf "%.2f", a + b - c }')
  check "ShowDate / (scan + widget updates)" "$(ratio "$(shown ShowDateBigFile)" "$budget")" "<=" 1.05
fi
exit $missed
