#!/usr/bin/env bash
# The whole-process comparison on the calendar plus a million notes (about 117 MB), warm
# page cache, the commands side by side in rounds of one hyperfine run each:
#   dorvanta show FILE 15.06        against  wc -l FILE
#   dorvanta search FILE FRAGMENT   against  rg -c -F -e A -e B -e C FILE, where A, B and C
#                                   are the base64 texts the fragment's Windows-1251 bytes
#                                   fix at their three alignments in a line: the very
#                                   bytes the search looks for, found by ripgrep's
#                                   vector literal search (with and without --no-mmap:
#                                   the faster of the two counts)
#   and cat FILE, the floor; the plain pass (std::getline, decode whole, trim) beside them
# for every fragment of the table below (3 to 40 bytes, none in the file), then the peak
# memory of show and search from the calendar alone to the million notes (at most 1 MiB
# more), and TMain::ShowDate against the scan plus the widget updates.
#   bench/compare.sh [BUILD_DIR] [NOTES]      (ROUNDS and RUNS set the repetitions, 5 x 3)
# TERVALIA_KERNELS=plain|avx2|avx512 in the environment narrows the kernels the program
# takes, so that a processor with AVX-512 measures the AVX2 ones too. CPU=N runs every
# command, ours and the peers alike, on processor N (taskset): on a guest whose
# processors the host slows in turn, a ratio then compares like with like.
# Targets: with the vector kernels each search at most 1.0 x rg, without them 2.0 x; the
# day page at most 1.2 x wc -l. Needs hyperfine, ripgrep, python3 and GNU time
# (Debian: apt-get install hyperfine ripgrep python3 time). Prints the figures, the
# processor and the build's kind; exits 1 when a target is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
notes=${2:-1000000}
dorvanta=$build/tools/dorvanta/dorvanta
plain=$build/bench/plain_pass
for tool in hyperfine rg python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fragments: 3 to 40 bytes, beginning with frequent and rare letters, one word or
# several, Latin and digits; none is in the calendar or the generated notes, so every
# search reads the whole file.
fragments=(
  "щъщ"
  "щъщъ"
  "31415"
  "Ctrl+Q"
  "Купить хлеб"
  "на ёлке зимой"
  "позвонить в полночь"
  "тайник под третьей ступенькой"
  "Сегодня никто не празднует именины вовсе"
)
big=$work/notes.dat
none=$work/calendar.dat
"$build/bench/make_datafile" "$big" "$notes"
"$build/bench/make_datafile" "$none" 0
cat "$big" "$none" >/dev/null

# The base64 texts a fragment fixes at its three alignments: the characters whose six
# bits all come from the fragment's bytes, one line each.
runs() {
  python3 - "$1" <<'EOF'
import base64, sys
fragment = sys.argv[1].encode("cp1251")
for shift in range(3):
    chars = base64.b64encode(bytes(shift) + fragment + bytes(3)).decode()
    first, end = -(-8 * shift // 6), (8 * (shift + len(fragment))) // 6
    print(chars[first:end])
EOF
}

grep -q TERVALIA_VECTOR_KERNELS:BOOL=OFF "$build/CMakeCache.txt" && vector=off || vector=on
grep -q TERVALIA_AVX512_KERNELS:BOOL=OFF "$build/CMakeCache.txt" && avx512=off || avx512=on
cpu_has() { grep -m1 -q -w "$1" /proc/cpuinfo; }
# The kernels a run takes, as the program chooses them.
if [ "$vector" = off ] || ! cpu_has avx2; then
  kernels=plain
elif [ "$avx512" = on ] && cpu_has avx512f && cpu_has avx512bw && cpu_has avx512vbmi; then
  kernels=avx512
else
  kernels=avx2
fi
case "${TERVALIA_KERNELS:-}" in
  plain) kernels=plain ;;
  avx2) [ "$kernels" = plain ] || kernels=avx2 ;;
esac
kind=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
options="vector kernels $vector, AVX-512 kernels $avx512"
if [ "$kernels" = plain ]; then search_limit=2.0; else search_limit=1.0; fi
show_limit=1.2
flags=$(grep -m1 -o -w -E 'sse4_2|avx2|avx512f|avx512bw|avx512vbmi' /proc/cpuinfo | sort -u | tr '\n' ' ' || true)
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; $(uname -sr)"
echo "Vector flags: $flags"
echo "Build: $kind ($options); kernels taken: $kernels${TERVALIA_KERNELS:+ (TERVALIA_KERNELS=$TERVALIA_KERNELS)}${CPU:+; every command on processor $CPU}"
echo "File: calendar + $notes notes, $(( $(stat -c %s "$big") / 1000000 )) MB; $(rg --version | sed -n 1p)"
echo

# Each search stands right beside its two ripgreps, and the day page beside wc -l, so
# that a busy spell of the machine weighs on both sides of a ratio alike. The commands
# take turns in rounds, one hyperfine run each; a ratio is the median over the rounds of
# the ratios of each round's medians.
pin=${CPU:+taskset -c $CPU }
commands=(-n cat "${pin}cat $big" -n wc "${pin}wc -l $big" -n show "$pin$dorvanta show $big 15.06")
for i in "${!fragments[@]}"; do
  mapfile -t texts < <(runs "${fragments[$i]}")
  commands+=(-n "rg$i" "${pin}rg -c -F -e ${texts[0]} -e ${texts[1]} -e ${texts[2]} $big"
             -n "search$i" "$pin$dorvanta search $big '${fragments[$i]}'"
             -n "rg-read$i" "${pin}rg --no-mmap -c -F -e ${texts[0]} -e ${texts[1]} -e ${texts[2]} $big")
  if "$dorvanta" search "$big" "${fragments[$i]}" >/dev/null 2>&1; then
    echo "compare.sh: the file holds '${fragments[$i]}'; every search here must find nothing" >&2
    exit 2
  fi
done
commands+=(-n plain-show "$pin$plain show $big 15.06" -n plain-search "$pin$plain search $big '${fragments[0]}'")
rounds=${ROUNDS:-5}
for round in $(seq "$rounds"); do
  hyperfine -N --style basic --warmup 1 --runs "${RUNS:-3}" -i --export-json "$work/round$round.json" \
    "${commands[@]}" >"$work/hyperfine.txt" 2>&1
done

# Each command's median in each round, in ms: "round command ms".
python3 - "$work"/round*.json >"$work/medians" <<'EOF2'
import json, statistics, sys
for round, name in enumerate(sys.argv[1:]):
    for result in json.load(open(name))["results"]:
        print(round, result["command"], "%.3f" % (statistics.median(result["times"]) * 1000))
EOF2
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_of() { awk -v name="$1" '$2 == name { print $3 }' "$work/medians" | median; }
# ratio A B: the median over the rounds of A / B.
ratio() {
  awk -v a="$1" -v b="$2" '$2 == a { x[$1] = $3 } $2 == b { y[$1] = $3 } END { for (r in x) print x[r] / y[r] }' \
    "$work/medians" | median
}
missed=0
# check LABEL VALUE LIMIT: prints the figure and whether it keeps the limit (at most).
check() {
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
    printf '  %-44s %8s   target <= %s   met\n' "$1" "$2" "$3"
  else
    printf '  %-44s %8s   target <= %s   NOT MET\n' "$1" "$2" "$3"
    missed=1
  fi
}

echo "Medians of $rounds rounds of ${RUNS:-3} runs (ms):"
for name in cat wc show plain-show plain-search; do
  printf '  %-14s %8s\n' "$name" "$(time_of $name)"
done
echo
echo "The day page:"
check "show / wc -l" "$(ratio show wc)" "$show_limit"
printf '  %-44s %8s\n' "show / cat" "$(ratio show cat)"
printf '  %-44s %8s\n' "plain pass / show (times faster)" "$(ratio plain-show show)"
echo
# ripgrep maps the file into memory by default; where touching mapped pages costs more
# than copying them (a guest whose page tables the host keeps), its --no-mmap is the
# faster ripgrep, and the faster of the two is the yardstick.
echo "Searches that find nothing (ms: search, rg on the same three texts, rg --no-mmap, cat):"
for i in "${!fragments[@]}"; do
  printf '  %-44s %7s %7s %7s %7s\n' "${fragments[$i]}" "$(time_of "search$i")" "$(time_of "rg$i")" \
    "$(time_of "rg-read$i")" "$(time_of cat)"
  mapped=$(ratio "search$i" "rg$i") read=$(ratio "search$i" "rg-read$i")
  printf '  %-44s %8s\n' "  / rg -c -F" "$mapped" "  / rg --no-mmap -c -F" "$read"
  check "  / the faster of the two" "$(awk -v a="$mapped" -v b="$read" 'BEGIN { print (a > b ? a : b) }')" "$search_limit"
done
printf '  %-44s %8s\n' "plain pass / search ${fragments[0]} (times faster)" "$(ratio plain-search search0)"
echo
echo "Peak memory (KiB, /usr/bin/time %M), calendar alone -> with the notes:"
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
for command in "show 15.06" "search ${fragments[0]}"; do
  set -- $command
  small=$(peak "$dorvanta" "$1" "$none" "$2")
  large=$(peak "$dorvanta" "$1" "$big" "$2")
  check "dorvanta $1: $small -> $large, growth" "$(( large - small ))" 1024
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
  check "ShowDate / (scan + widget updates)" \
    "$(awk -v a="$(shown ShowDateBigFile)" -v b="$budget" 'BEGIN { printf "%.2f", a / b }')" 1.05
fi
exit $missed
