#!/usr/bin/env bash
# The calendar as a window manager shows it: the real program under its own Xvfb with
# openbox, the title bar's texts and the frame's functions read back with xprop, the
# window centred with its frame, and a message box keeping the application title.
#
#   desktop.sh TERVALIA DORVANTA FIXTURE
#
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

# xprop prints the texts it reads in the characters of its locale.
export LC_ALL=C.UTF-8

. "$(dirname "$0")/../lib.sh"
needs Xvfb openbox xprop xwininfo xdotool
xvfb= wm= pid=
cleanup() {
  [ -n "$pid" ] && stop
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm"
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"
}
explain() { cat "$work/log"; }

# A display of its own, of a known size.
. "$tools/own-display.sh"
own_display "$work/display" 1280x1024 || fail "Xvfb did not start"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll wm_up || fail "openbox did not start"

start() { # LOCALE: the program on 8 March 2010 in the work folder
  (cd "$work" && LC_ALL=$1 exec "$program" --folder . --date 08.03 >"$work/log" 2>&1) &
  pid=$!
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
prop() { xprop -id "$1" -notype "$2" | sed -n 's/^[^=]* = //p'; }

"$dorvanta" encode "$fixture" "$work/Dorvanta.dat"

# The title under a UTF-8 locale and under C, where Xlib would write WM_NAME in ASCII.
for locale in C.UTF-8 C; do
  start $locale
  id=$(wait_for named '^Тервалия') || fail "no window came up ($locale)"
  # Centred once the frame is known, at the first activation.
  wait_for prop "$id" _NET_FRAME_EXTENTS >/dev/null || fail "openbox put no frame around the window"
  while read -r property expected; do
    actual=$(prop "$id" "$property")
    [ "$actual" = "$expected" ] || fail "$property is $actual, not $expected ($locale)"
    echo "$locale $property = $actual"
  done <<'TITLES'
_NET_WM_NAME "Тервалия "
WM_NAME "Тервалия "
_NET_WM_VISIBLE_NAME "Тервалия "
TITLES

  # The frame: moves and closes, never resizes or maximises (min = max size); the
  # Motif hints offer just that: move and close (0x24), border, title and menu (0x1a).
  actions=$(prop "$id" _NET_WM_ALLOWED_ACTIONS)
  echo "$locale _NET_WM_ALLOWED_ACTIONS = $actions"
  for action in CLOSE MOVE; do
    [[ $actions == *"_NET_WM_ACTION_$action"* ]] || fail "openbox does not offer $action"
  done
  for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    [[ $actions != *"_NET_WM_ACTION_$action"* ]] || fail "openbox offers $action"
  done
  motif=$(prop "$id" _MOTIF_WM_HINTS)
  [ "$motif" = "0x3, 0x24, 0x1a, 0x0, 0x0" ] || fail "_MOTIF_WM_HINTS is $motif"

  # Centred by the outer size: frame extents left, right, top, bottom.
  IFS=', ' read -r left right top bottom <<<"$(prop "$id" _NET_FRAME_EXTENTS)"
  expected="$(((1280 - (700 + left + right)) / 2)),$(((1024 - (583 + top + bottom)) / 2))"
  for _ in $(seq 50); do
    x=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
    frame="$((x - left)),$((y - top))"
    [ "$frame" = "$expected" ] && break
    sleep 0.1
  done
  [ "$frame" = "$expected" ] || fail "the frame stands at $frame, not centred at $expected ($locale)"
  echo "$locale frame at $frame, $((700 + left + right)) x $((583 + top + bottom))"
  stop
done

# The shortest message ("Не введёна дата !", Enter on the empty date field) still
# leaves room for the whole caption: openbox's title bar needs about 170 pixels to show
# "Тервалия" beside its icon and three buttons (at 133 it showed "Т…").
start C.UTF-8
id=$(wait_for named '^Тервалия $') || fail "no window came up"
wait_for prop "$id" _NET_FRAME_EXTENTS >/dev/null || fail "openbox put no frame around the window"
xdotool windowactivate --sync "$id" key Tab Tab Tab Tab Tab Tab Tab Tab Return
box=$(wait_for named '^Тервалия$') || fail "Enter on the empty date field showed no message"
width=$(xwininfo -id "$box" | sed -n 's/.*Width: *//p')
[ "$width" -ge 180 ] || fail "the message box is $width pixels wide, too narrow for its caption"
echo "short message box: $width pixels wide"
stop

# Without the data file the first message comes before the window: its caption is the
# application title alone.
rm "$work/Dorvanta.dat"
start C.UTF-8
box=$(wait_for named '^Тервалия$') || fail "no message box came up"
name=$(prop "$box" _NET_WM_NAME)
[ "$name" = '"Тервалия"' ] || fail "the message box is called $name"
echo "message box _NET_WM_NAME = $name"
stop
echo "PASS: desktop"
