#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang under ASan and UBSan in build-fuzz/ and runs
# each from its committed seeds for a bounded number of runs and time.
#   tests/fuzz/run.sh [HARNESS...]        all five when none is named
#   FUZZ_RUNS=N FUZZ_TIME=SECONDS         limits per harness (default 200000 runs, 300 s)
#   FUZZ_JOBS=N                           harnesses run side by side (default 1)
# A crash, a hang (over 10 s for one input) or a sanitizer report stops that harness
# with the input saved in build-fuzz/artifacts/; the script then exits non-zero.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
runs=${FUZZ_RUNS:-200000}
time=${FUZZ_TIME:-300}
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(codec reader scan_day scan_search note)

command -v clang++ >/dev/null || { echo "run.sh: needs clang (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTERVALIA_FUZZ=ON -DTERVALIA_SANITIZE=ON -DBUILD_TESTING=OFF -DTERVALIA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${harnesses[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
failed=0
run_one() {
  local h=$1 work=$build/corpus/$1
  mkdir -p "$work"
  # New inputs go to the build's own corpus; the committed seeds stay as they are.
  "$build/tests/fuzz/fuzz_$h" "$work" "$root/tests/fuzz/corpus/$h" -runs="$runs" -max_total_time="$time" \
    -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$h-" >"$build/fuzz_$h.log" 2>&1 && echo ok >"$build/fuzz_$h.status" ||
    echo FAILED >"$build/fuzz_$h.status"
}
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_JOBS:-1}" ]; do wait -n || true; done
  rm -f "$build/fuzz_$h.status"
  run_one "$h" &
done
wait
for h in "${harnesses[@]}"; do
  status=$(cat "$build/fuzz_$h.status" 2>/dev/null || echo FAILED)
  [ "$status" = ok ] || failed=1
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$h.log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz_$h: $status, $execs executions (log: $build/fuzz_$h.log)"
done
exit $failed
