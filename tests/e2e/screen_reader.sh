#!/usr/bin/env bash
# Runs screen_reader.py on an Xvfb and a D-Bus session of its own, with a calendar that
# has a Saturday and a Sunday before 8 March.
#
#   screen_reader.sh TERVALIA DORVANTA FIXTURE
#
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../lib.sh"
needs Xvfb dbus-run-session xdotool
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  skip "python3-pyatspi is not installed (tools/install-deps installs it)"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
  skip "at-spi2-core is not installed (tools/install-deps installs it)"
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"; }

{
  printf '%s\n' '*D03.06' 'Суббота в марте' '*I' 'Тимофей' '*A' 'Шутка субботы' '*T' 'Совет субботы' \
    '*H' '07:31 18:09 10:38' '*D03.07' 'Воскресенье в марте'
  cat "$fixture"
} >"$work/calendar.txt"
"$dorvanta" encode "$work/calendar.txt" "$work/Dorvanta.dat"

. "$here/../../tools/own-display.sh"
own_display "$work/display" 1280x1024 || fail "Xvfb did not start"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export LC_ALL=C.UTF-8 PYTHONIOENCODING=utf-8
dbus-run-session -- /usr/bin/python3 "$here/screen_reader.py" "$program" "$work" 2> >(grep -v 'dbus-daemon\|SpiRegistry' >&2)
