#!/usr/bin/env bash
# What the installed calendar says before it opens a window, with no display at all:
# its help and version (and a failure to write them), a refused option or date in one
# line with status 2, and a clear word instead of Qt's abort when there is no screen.
# Nothing is made in the user's folder on any of these.
#
#   start_options.sh PROGRAM VERSION
set -euo pipefail
program=$1 version=$2

. "$(dirname "$0")/../lib.sh"
export XDG_DATA_HOME=$work/data
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Runs the program; leaves its status, output and errors in $status, $out and $err.
run() {
  status=0
  "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

run --version
[ $status -eq 0 ] && [ "$out" = "tervalia $version" ] || fail "--version: $status '$out' '$err'"
run --help
[ $status -eq 0 ] && [[ $out == "Usage: tervalia "* ]] && [ -z "$err" ] || fail "--help: $status '$err'"
status=0
"$program" --help >/dev/full 2>"$work/err" || status=$?
[ $status -eq 1 ] && grep -q '^tervalia: .*No space left on device' "$work/err" ||
  fail "--help to a full disk: status $status, '$(cat "$work/err")'"

# Wrong arguments: one line saying what, status 2.
while read -r -a args; do
  run "${args[@]}"
  [ $status -eq 2 ] || fail "'${args[*]}' ended with status $status, not 2"
  [ -z "$out" ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [[ $err == "tervalia: "* ]] ||
    fail "'${args[*]}' said '$err'"
done <<'ROWS'
--date
--date 8.3
--date 29.02
--date=31.04
--colour
--real-clock=yes
extra
ROWS

run --date 08.03
[ $status -eq 1 ] && [[ $err == "tervalia: "*"no display"* ]] || fail "without a display: status $status, '$err'"
[ ! -e "$XDG_DATA_HOME" ] || fail "a start that was refused made $XDG_DATA_HOME"
echo "start options: all checks passed"
