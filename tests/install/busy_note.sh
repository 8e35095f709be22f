#!/usr/bin/env bash
# The installed calendar started as a user starts it (on today's day and month of 2010,
# in the user's folder) while another program holds the calendar file's lock: a note
# written in the window is refused with a message within the appender's bounded wait,
# the file keeps what it had, and the window goes on answering. The program's clock is
# its own: nothing preloaded, no FAKETIME. Exit 77 without a display, xdotool or flock.
#
#   busy_note.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/../lib.sh"
needs xdotool flock
[ -n "${DISPLAY:-}" ] || skip "no display"
pid='' holder=''
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
}
explain() { cat "$work/log"; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
mkdir "$work/home"
calendar=$work/home/.local/share/tervalia/Dorvanta.dat
env -u XDG_DATA_HOME HOME="$work/home" "$work/root/usr/bin/tervalia" >"$work/log" 2>&1 &
pid=$!

found() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1; }
window=$(wait_for found '^Тервалия $') || fail "the calendar's window did not appear"
sleep 1
for name in LD_PRELOAD FAKETIME; do
  ! tr '\0' '\n' <"/proc/$pid/environ" | grep -q "^$name=" || fail "the program's environment holds $name"
done
! grep -q faketime "/proc/$pid/maps" || fail "the program has libfaketime loaded"
cp "$calendar" "$work/before"

# The holder is the process that keeps the lock, so that ending it lets go at once.
(exec 9<"$calendar" && flock 9 && exec sleep 30) >/dev/null &
holder=$!
sleep 0.5
# The places of the window definition (ui/UnitMain.ui): the note's date field MaskEdit1,
# its text Memo4, and its button BitBtn1.
click() { xdotool mousemove --window "$window" "$1" "$2" sleep 0.2 click 1; }
click 516 490
xdotool key Home type --delay 50 '0803'
click 520 532
xdotool type --delay 50 'busy'
for attempt in first second; do
  started=$(date +%s%N)
  click 581 493
  box=$(wait_for found '^Тервалия$') || fail "the $attempt note brought no message"
  waited=$((($(date +%s%N) - started) / 1000000))
  echo "the $attempt note was answered after $waited ms"
  # The appender waits 3 s; a start on a faked clock never stopped waiting.
  [ "$waited" -lt 8000 ] || fail "the $attempt note waited $waited ms for the lock"
  cmp -s "$work/before" "$calendar" || fail "the note was written while another program held the lock"
  xdotool windowfocus --sync "$box" key Return
  gone() { [ "$(found '^Тервалия$')" != "$box" ]; }
  poll gone || fail "the message did not go away"
done
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "busy note: refused in time, twice, with the window still answering"
