#!/usr/bin/env bash
# From start to the window's first paint: the installed calendar as a user starts it
# (in the user's folder, on today's day and month of 2010), its very first start (the
# folder seeded), and a Qt hello-world, side by side in one hyperfine run on an Xvfb of
# its own. Each program ends right after its window's first paint (the calendar with
# --exit-after-paint, the hello-world the same way), so a run's time is start, first
# paint and exit. Target: the calendar at most 3 x the hello-world. Afterwards nothing
# of any start may be left in /dev/shm.
#   bench/startup.sh [BUILD_DIR]      (RUNS sets the repetitions, 30 by default)
# Needs hyperfine and Xvfb; exits 1 when the target is missed or /dev/shm changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-30}
for tool in hyperfine Xvfb; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done
cmake --build "$build" --target tervalia calendar_data startup_hello >/dev/null
hello=$build/bench/startup_hello
[ -x "$hello" ] || { echo "startup.sh: $hello is missing (benchmarks need a Release or RelWithDebInfo build)" >&2; exit 2; }

work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
. "$root/tools/own-display.sh"
own_display "$work/display" 1280x1024 || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
calendar=$work/root/usr/bin/tervalia
export HOME=$work/home
unset XDG_DATA_HOME
mkdir "$HOME"
"$calendar" --exit-after-paint # the user's folder, seeded once for the later starts

ls -A /dev/shm >"$work/shm-before"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n hello-world "$hello" \
  -n calendar "$calendar --exit-after-paint" \
  -n first-start --prepare "rm -rf $work/first" "env XDG_DATA_HOME=$work/first $calendar --exit-after-paint"
ls -A /dev/shm >"$work/shm-after"

mean() { /usr/bin/python3 -c 'import json, sys; r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}; print(r[sys.argv[2]])' "$work/times.json" "$1"; }
status=0
for name in calendar first-start; do
  ratio=$(/usr/bin/python3 -c "print(round($(mean "$name") / $(mean hello-world), 2))")
  echo "$name: $ratio x the hello-world (target at most 3)"
  /usr/bin/python3 -c "import sys; sys.exit($ratio > 3)" || status=1
done
if ! diff "$work/shm-before" "$work/shm-after"; then
  echo "startup.sh: the starts left the above in /dev/shm"
  status=1
else
  echo "/dev/shm: nothing left behind"
fi
exit $status
