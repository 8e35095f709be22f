#!/usr/bin/env bash
# The window on screens too small for it, under openbox: at a scale of 1.5 on 1366 x 768,
# at 1.25 beside a 40-pixel panel, on 800 x 600 at 1, the window with its frame stays in
# the screen's free area and its page scrolls down to the notes row and the site link.
# With monitors of scales 2, 1 and 1, the window moved from the first to the second
# takes the size of that scale, and back again.
#
#   small_screens.sh TERVALIA DORVANTA FIXTURE
#
# Exit 77 (skipped) when a tool it needs is missing. ImageMagick by its full path: the grabs
# are read by the Debian one, whatever else is on PATH.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

export LC_ALL=C.UTF-8

. "$(dirname "$0")/../lib.sh"
needs Xvfb openbox xprop xwininfo xdotool xrandr /usr/bin/import /usr/bin/convert
xvfb= wm= pid=
cleanup() { finish; }
explain() { cat "$work/log"; }
"$dorvanta" encode "$fixture" "$work/Dorvanta.dat"

. "$tools/own-display.sh"
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
window() { xdotool search --onlyvisible --name '^Тервалия $' | head -n 1; }
# The client's place and size: X Y W H.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
# The pixels of the site link's blue in a grab of the window.
link_blue() {
  /usr/bin/import -window "$1" "$work/grab.png" || fail "no grab of the window"
  /usr/bin/convert "$work/grab.png" txt:- | grep -c '#0000FF' || true
}

# SIZE BOTTOM-MARGIN SCALES: a display with openbox leaving a panel's room at the bottom,
# and the program on it.
begin() {
  own_display "$work/display" "$1" || fail "Xvfb did not start"
  export HOME="$work/home"
  mkdir -p "$HOME/.config/openbox"
  sed "s|<bottom>0</bottom>|<bottom>$2</bottom>|" /etc/xdg/openbox/rc.xml >"$HOME/.config/openbox/rc.xml"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  poll wm_up || fail "openbox did not start"
  if [ -n "${monitors:-}" ]; then eval "$monitors" >/dev/null || fail "xrandr made no monitors"; fi
  (cd "$work" && QT_SCREEN_SCALE_FACTORS=$3 exec "$program" --folder . --date 08.03 >"$work/log" 2>&1) &
  pid=$!
  id=$(wait_for window) || fail "no window came up on $1"
  sleep 1
}
finish() {
  local process
  for process in $pid $wm $xvfb; do
    kill "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
  pid='' wm='' xvfb=''
}

# SIZE MARGIN SCALE: the frame inside the free area, the page scrolled to its foot.
small() {
  local width=${1%x*} height=${1#*x} margin=$2 x y w h top
  begin "$1" "$2" "$3"
  # The title bar's height: what openbox adds above the client.
  top=$(xprop -id "$id" _NET_FRAME_EXTENTS | awk -F'[ ,=]+' '{ print $4 }')
  inside() {
    read -r x y w h < <(place "$id")
    [ $((y - top)) -ge 0 ] && [ $((x + w)) -le "$width" ] && [ $((y + h)) -le $((height - margin)) ]
  }
  poll inside || fail "on $1 at $3 the window ($w x $h at $x,$y) leaves the free area"
  echo "$1 at $3, panel $2: client $w x $h at $x,$y, frame top $top"
  [ "$(link_blue "$id")" -eq 0 ] || fail "on $1 at $3 the whole page fits: nothing to test"
  xdotool mousemove --window "$id" $((w / 2)) $((h / 2))
  for _ in $(seq 20); do xdotool click 5; done
  sleep 0.5
  [ "$(link_blue "$id")" -gt 5 ] || fail "on $1 at $3 the page does not scroll down to the site link"
  finish
}

small 1366x768 0 1.5
small 1366x768 40 1.25
small 800x600 0 1

# Three monitors side by side, the first of twice the density.
monitors='xrandr --setmonitor A 2800/740x2400/630+0+0 screen &&
          xrandr --setmonitor B 1280/338x1024/270+2800+0 none &&
          xrandr --setmonitor C 1280/338x1024/270+4080+0 none'
begin 5360x2400 0 "2;1;1"
read -r x y w h < <(place "$id")
[ "$w x $h" = "1400 x 1166" ] || fail "on the monitor at 2 the client is $w x $h"
for move in "3000 100 700 583" "1000 300 1400 1166"; do
  read -r to_x to_y want_w want_h <<<"$move"
  xdotool windowmove "$id" "$to_x" "$to_y"
  settled() { read -r x y w h < <(place "$id") && [ "$w x $h" = "$want_w x $want_h" ]; }
  poll settled || fail "moved to $to_x,$to_y the client is $w x $h, not $want_w x $want_h"
  sleep 0.5
  read -r x y w h < <(place "$id")
  [ "$x,$y $w x $h" = "$to_x,$to_y $want_w x $want_h" ] || fail "moved to $to_x,$to_y the client is $w x $h at $x,$y"
  echo "moved to $to_x,$to_y: $w x $h"
done
finish
echo "PASS: small screens"
