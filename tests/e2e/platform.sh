#!/usr/bin/env bash
# The platform the real calendar runs on in a Wayland session that has an X display
# (XWayland): Qt's xcb, whose window centres itself and keeps its own frame, unless the
# user's QT_QPA_PLATFORM names another. What the program loaded tells: its memory map
# lists the platform plugins Qt tried. Exit 77 when there is no display to test on.
#
#   platform.sh TERVALIA DORVANTA FIXTURE
set -euo pipefail
program=$1 dorvanta=$2 fixture=$3

plugins=$(dirname "$(find /usr/lib -path '*/qt6/plugins/platforms/libqxcb.so' -print -quit)")
[ -e "$plugins/libqwayland-generic.so" ] ||
  echo "NOTE: Qt's Wayland plugin (qt6-wayland) is not installed, so Qt could not have chosen it anyway"

. "$(dirname "$0")/../lib.sh"
needs xdotool
[ -n "${DISPLAY:-}" ] || skip "no display"
pid=
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null; }
explain() { cat "$work/log"; }
cd "$work"
"$dorvanta" encode "$fixture" Dorvanta.dat

# Starts the program in a Wayland session on 8 March 2010; prints the platform plugins
# it loaded once one of them is in, and whether its window is on the X display.
run() {
  env "$@" WAYLAND_DISPLAY=wayland-tervalia-test XDG_SESSION_TYPE=wayland \
    "$program" --folder . --date 08.03 >"$work/log" 2>&1 &
  pid=$!
  local loaded on_x=no
  plugins() { grep -o 'platforms/libq[a-z-]*' "/proc/$pid/maps" | sort -u | tr '\n' ' '; }
  loaded=$(wait_for plugins) || true
  # Only an xcb window can reach the X display; there it must come up.
  if [[ $loaded == *libqxcb* ]]; then
    poll xdotool search --onlyvisible --pid "$pid" --name '^Тервалия $' >/dev/null 2>&1 && on_x=yes
  fi
  kill -0 "$pid" 2>/dev/null || fail "the program did not run"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  echo "$loaded| window on X: $on_x"
}

# user's platform | plugins loaded | window on X
while IFS='|' read -r chosen wanted window; do
  if [ -n "$chosen" ]; then got=$(run QT_QPA_PLATFORM="$chosen"); else got=$(run -u QT_QPA_PLATFORM); fi
  [ "$got" = "$wanted| window on X: $window" ] || fail "QT_QPA_PLATFORM='$chosen': loaded $got"
done <<'ROWS'
|platforms/libqxcb |yes
offscreen|platforms/libqoffscreen |no
ROWS
echo "PASS: xcb beside Wayland, the user's choice first"
