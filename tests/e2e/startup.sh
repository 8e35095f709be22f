#!/usr/bin/env bash
# The real calendar under X, in a folder of the test's own, opened on a day of 2010
# (--date) or on the computer's own day (--real-clock, which lies outside 2010 on the
# machines that run this); message boxes are answered with Enter.
#
#   startup.sh TERVALIA DORVANTA FIXTURE SCENARIO
#
# Scenarios: in-2010 (the window comes up with no message), other-year (two messages,
# then the program ends once its window was shown), no-data-file (a message before the
# window, one after it, then the end). Exit 77 when there is no display to test on.
set -euo pipefail
program=$1 dorvanta=$2 fixture=$3 scenario=$4

. "$(dirname "$0")/../lib.sh"
needs xdotool
[ -n "${DISPLAY:-}" ] || skip "no display"
pid=
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null; }
cd "$work"

explain() {
  echo "program ${pid:-?}; its output:"
  cat "$work/log" 2>/dev/null || true
  echo "windows named Тервалия on $DISPLAY:"
  xdotool search --onlyvisible --name 'Тервалия' getwindowpid %@ 2>/dev/null || true
}
visible() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1; }
box() { visible '^Тервалия$'; }
window() { visible '^Тервалия $'; }

appears() { wait_for "$1" >/dev/null || fail "no $1 appeared"; }

# Answers the message box on screen; $1 says whether the window must be up by then.
answer() {
  appears box
  if [ "$1" = shown ]; then [ -n "$(window)" ] || fail "the window is not up at this message"
  else [ -z "$(window)" ] || fail "the window is up before this message"; fi
  local id
  id=$(box)
  xdotool windowfocus --sync "$id" key Return
  # Gone before the next one is looked for, so that no box is answered twice.
  gone() { [ "$(box)" != "$id" ]; }
  poll gone || fail "the message box did not go away"
}

ends() {
  local status=0
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  poll ended || fail "the program did not end"
  wait "$pid" || status=$?
  pid=
  [ $status -eq 0 ] || fail "exit status $status"
}

start() {
  "$program" --folder . "$@" >"$work/log" 2>&1 &
  pid=$!
}

case $scenario in
in-2010)
  "$dorvanta" encode "$fixture" Dorvanta.dat
  start --date 08.03
  appears window
  sleep 1
  [ -z "$(box)" ] || fail "a message was shown"
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  ;;
other-year)
  [ "$(date +%Y)" != 2010 ] || { echo "SKIP: the computer's clock is in 2010"; exit 77; }
  # The computer's own day must have a page (a header keeps the month before the day),
  # so that only the year is at fault.
  sed "s/^\*D00\.00\$/*D$(date +%m.%d)\n&/" "$fixture" >today.txt
  "$dorvanta" encode today.txt Dorvanta.dat
  start --real-clock
  answer hidden
  answer hidden
  ends
  ;;
no-data-file)
  start --date 08.03
  answer hidden
  answer shown
  ends
  ;;
*) fail "unknown scenario $scenario" ;;
esac
echo "PASS: $scenario"
