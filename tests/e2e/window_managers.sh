#!/usr/bin/env bash
# The fixed window under window managers: it comes up with its frame in the middle of
# the screen (fluxbox, icewm, openbox), and under those that maximise, fill the screen
# with or resize it all the same (fluxbox, icewm), after each such request the client
# is 700 x 583 again. The requests come as a pager sends them (wmctrl), and as
# fluxbox's own keys.
#
#   window_managers.sh TERVALIA DORVANTA FIXTURE
#
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

export LC_ALL=C.UTF-8

. "$(dirname "$0")/../lib.sh"
needs Xvfb xdotool xwininfo xprop wmctrl fluxbox icewm openbox
xvfb= wm= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  [ -n "$wm" ] && stop_wm
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"
}
explain() { cat "$work/log"; }

. "$tools/own-display.sh"
own_display "$work/display" 1280x1024 || fail "Xvfb did not start"
"$dorvanta" encode "$fixture" "$work/Dorvanta.dat"

# fluxbox may let a TERM go unheard.
stop_wm() {
  kill "$wm" 2>/dev/null || true
  sleep 0.5
  kill -KILL "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  wm=
}

stop_window() {
  kill "$pid" && wait "$pid" 2>/dev/null || true
  pid=
}

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
window() { xdotool search --onlyvisible --name '^Тервалия $' | head -n 1; }
size() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# Where the frame's top left corner stands, and where it would stand in the middle of
# the 1280 x 1024 screen: "x,y x,y".
placed() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)),$((y - t)) $(((1280 - w - l - r) / 2)),$(((1024 - h - t - b) / 2))"
}
# Waits up to 5 s for the client to be 700 x 583; prints its size.
settles() {
  local got
  for _ in $(seq 50); do
    sleep 0.1
    got=$(size "$1")
    [ "$got" = 700x583 ] && break
  done
  echo "$got"
}

for manager in fluxbox icewm openbox; do
  HOME="$work/$manager" && mkdir -p "$HOME" && export HOME
  $manager >"$work/$manager.log" 2>&1 &
  wm=$!
  poll wm_up || true
  (cd "$work" && exec "$program" --folder . --date 08.03 >"$work/log" 2>&1) &
  pid=$!
  id=$(wait_for window) || fail "no window came up under $manager"
  sleep 1
  read -r at middle < <(placed "$id")
  [ "$at" = "$middle" ] || fail "under $manager the frame stands at $at, not in the middle at $middle"
  echo "$manager: the frame stands in the middle at $at"
  [ $manager = openbox ] && { stop_window; stop_wm; continue; }
  requests=("wmctrl -i -r $id -b add,maximized_vert,maximized_horz" "wmctrl -i -r $id -b add,fullscreen"
            "wmctrl -i -r $id -e 0,10,10,1000,800")
  # fluxbox's own keys: Alt+F10 maximises, Alt+F11 fills the screen, each twice over.
  [ $manager = fluxbox ] && requests+=("xdotool key alt+F10" "xdotool key alt+F11" "xdotool key alt+F11")
  for request in "${requests[@]}"; do
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    $request
    sleep 0.5
    got=$(settles "$id")
    [ "$got" = 700x583 ] || fail "under $manager, after '$request' the client is $got"
    echo "$manager, $request: $got"
  done
  stop_window
  stop_wm
done
echo "PASS: window managers"
