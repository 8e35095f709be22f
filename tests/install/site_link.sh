#!/usr/bin/env bash
# The site link of the installed program, opened on a day of 2010 outside 2010: the URL
# opener it starts (a stand-in xdg-open first in PATH, which records what it sees) gets
# the user guide installed beside the program, the real clock and the user's own
# environment, nothing added. Exit 77 when there is no display to test on.
#
#   site_link.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/../lib.sh"
needs xdotool
[ -n "${DISPLAY:-}" ] || skip "no display"
program=''
cleanup() { [ -z "$program" ] || kill "$program" 2>/dev/null || true; }
explain() { cat "$work/log"; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
mkdir "$work/bin" "$work/home"
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
# Records its address, its clock and its environment, NUL-separated as env prints it.
echo "$*" >"$TEST_OPENED.url"
date +%s >"$TEST_OPENED.clock"
env -0 >"$TEST_OPENED.env"
OPENER
chmod +x "$work/bin/xdg-open"

# The environment a user starts the calendar with; a row adds to it.
user=(HOME="$work/home" PATH="$work/bin:$PATH" DISPLAY="$DISPLAY" LANG=C.UTF-8 TEST_OPENED="$work/opened")
[ -z "${ASAN_OPTIONS:-}" ] || user+=(ASAN_OPTIONS="$ASAN_OPTIONS")
# What tells an environment apart besides the user's values: the shells on the way set these.
shells_own='^(PWD|OLDPWD|SHLVL|_)='
environment() { tr '\0' '\n' | grep -Ev "$shells_own" | sort; }

# Clicks the site link of the running program, then ends it.
click_the_link() {
  local window
  window=$(wait_for xdotool search --onlyvisible --pid "$program" --name '^Тервалия $') ||
    fail "the calendar's window did not appear"
  window=$(head -n 1 <<<"$window")
  tr '\0' '\n' <"/proc/$program/environ" | environment >"$work/program"
  diff -u "$work/expected" "$work/program" || fail "the program's environment is not the user's"
  # The link " Сайт" lies at 656,569 in the window, 27 x 13. A window just shown may
  # miss a click, so it is clicked again until the opener has run.
  for _ in $(seq 10); do
    xdotool mousemove --window "$window" 669 575 click 1
    for _ in $(seq 30); do
      [ -s "$work/opened.env" ] && break 2
      sleep 0.1
    done
  done
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=''
  [ -s "$work/opened.env" ] || fail "the link started no URL opener"
}

# The user's own additions to the environment, one row a start.
while read -r -a own; do
  rm -f "$work"/opened.*
  env -i "${user[@]}" "${own[@]}" env -0 | environment >"$work/expected"
  env -i "${user[@]}" "${own[@]}" "$work/root/usr/bin/tervalia" --date 08.03 >"$work/log" 2>&1 &
  program=$!
  click_the_link
  row="with ${own[*]:-nothing of the user}"
  [ "$(cat "$work/opened.url")" = "file://$work/root/usr/share/tervalia/guide.html" ] || fail "$row: the opener was given $(cat "$work/opened.url")"
  drift=$(($(date +%s) - $(cat "$work/opened.clock")))
  [ "${drift#-}" -lt 120 ] || fail "$row: the opener's clock is $drift s behind"
  environment <"$work/opened.env" >"$work/got"
  diff -u "$work/expected" "$work/got" || fail "$row: the opener's environment is not the user's"
done <<'ROWS'

LD_PRELOAD=libm.so.6 FAKETIME=+1d
ROWS
echo "site link: the program and the opener have the user's clock and environment"
