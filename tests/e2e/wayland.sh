#!/usr/bin/env bash
# The fixed window on a Wayland compositor (weston's headless backend): the driver asks
# it to maximise, fill the screen and grow, and checks that it lives on at its own size
# with its note, and that its message boxes stand over it; then the real program runs
# there, chosen by QT_QPA_PLATFORM and, without an X display, by Qt itself.
#
#   wayland.sh TERVALIA DORVANTA FIXTURE DRIVER
#
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3 driver=$(realpath "$4")

. "$(dirname "$0")/../lib.sh"
needs weston
[ -n "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit)" ] ||
  skip "Qt's Wayland plugin is not installed (tools/install-deps installs qt6-wayland)"
compositor= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null && wait "$compositor"
}
explain() { tail -n 20 "$work/weston.log"; cat "$work/log"; }

export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=tervalia-test LC_ALL=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORM
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --width=1280 --height=1024 \
  >"$work/weston.log" 2>&1 &
compositor=$!
poll test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"

# The driver ends with the connection if the compositor ends it.
(cd "$work" && QT_QPA_PLATFORM=wayland "$driver" >"$work/log" 2>&1) || fail "the driver failed"
grep '^PASS' "$work/log"

"$dorvanta" encode "$fixture" "$work/Dorvanta.dat"
wayland_loaded() { grep -q 'platforms/libqwayland' "/proc/$pid/maps"; }
for platform in wayland ''; do
  (cd "$work" && exec env ${platform:+QT_QPA_PLATFORM=$platform} "$program" --folder . --date 08.03 >"$work/log" 2>&1) &
  pid=$!
  poll wayland_loaded || fail "QT_QPA_PLATFORM='$platform': the program did not take Qt's Wayland platform"
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "QT_QPA_PLATFORM='$platform': the program ended"
  ! grep -q 'rror' "$work/log" || fail "QT_QPA_PLATFORM='$platform': the program reported an error"
  kill "$pid" && wait "$pid" 2>/dev/null || true
  pid=
  echo "QT_QPA_PLATFORM='$platform': runs on Wayland"
done
echo "PASS: Wayland"
