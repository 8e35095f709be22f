#!/usr/bin/env bash
# The launcher and the clock: outside 2010 it moves the program to today's day and
# month of 2010 with libfaketime, in 2010 it leaves the clock alone, --date picks the
# day and --real-clock never moves it. Exit 77 without faketime.
#
#   launcher_clock.sh LAUNCHER FAKE_PROGRAM
set -euo pipefail
launcher=$1 fake=$2

command -v faketime >/dev/null || { echo "SKIP: faketime is not installed"; exit 77; }
clock_at=$(cd "$(dirname "$0")/../../tools" && pwd)/clock-at
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home TEST_LOG=$work/log TERVALIA_PROGRAM=$fake TERVALIA_PRISTINE=$work/pristine
unset XDG_DATA_HOME TEST_NOTE
mkdir "$HOME"
: >"$TERVALIA_PRISTINE"

# The computer's clock is set by an outer libfaketime; the program's clock is what the
# program itself reads, so the launcher's own libfaketime is the one under test.
# computer's clock | launcher options | the program's clock
while IFS='|' read -r now options wanted; do
  rm -f "$TEST_LOG"
  # shellcheck disable=SC2086 # the options are a list of words
  "$clock_at" "$now" "$launcher" $options || fail "$now $options: the launcher failed"
  [ -e "$TEST_LOG" ] || fail "$now $options: the program was not started"
  shown=$(sed -n 's/^clock=//p' "$TEST_LOG")
  [[ $shown =~ ^$wanted$ ]] || fail "$now $options: the program's clock shows $shown, not $wanted"
done <<'ROWS'
2010-06-15 12:00:00||2010-06-15 12:00:0[0-9]
2010-01-01 00:00:05||2010-01-01 00:00:(0[5-9]|1[0-9])
2010-12-31 23:59:50||2010-12-31 23:59:5[0-9]
2009-12-31 23:58:00||2010-12-31 23:58:0[0-9]
2011-01-01 00:00:00||2010-01-01 00:00:0[0-9]
2026-08-20 18:30:00||2010-08-20 18:30:0[0-9]
2012-02-29 09:15:00||2010-02-28 09:15:0[0-9]
2010-06-15 12:00:00|--date 08.03|2010-03-08 12:00:0[0-9]
2026-08-20 18:30:00|--date 31.12|2010-12-31 18:30:0[0-9]
2026-08-20 18:30:00|--real-clock|2026-08-20 18:30:0[0-9]
2010-06-15 12:00:00|--real-clock|2010-06-15 12:00:0[0-9]
2026-08-20 18:30:00|--real-clock --date 08.03|2026-08-20 18:30:0[0-9]
ROWS

# And through the real libfaketime: the program itself sees the moved day.
start() { rm -f "$TEST_LOG"; "$launcher" "$@"; sed -n 's/^date=//p' "$TEST_LOG"; }
# Today as the launcher should show it; read before and after, for a start at midnight.
in_2010() {
  local today day
  today=$(date +%F)
  day=2010-${today#*-}
  [ "${today%%-*}" = 2010 ] && day=$today
  [ "$day" = 2010-02-29 ] && day=2010-02-28
  echo "$day"
}
before=$(in_2010)
shown=$(start)
[ "$shown" = "$before" ] || [ "$shown" = "$(in_2010)" ] || fail "the program started on $shown, not $before"
[ "$(start --date 08.03)" = 2010-03-08 ] || fail "--date 08.03 did not start on 2010-03-08"

# The process the desktop starts is the program itself, so ending it ends the program,
# and nothing of the moved clock stays behind.
rm -f "$TEST_LOG"
"$launcher" --date 08.03 &
launched=$!
wait "$launched"
[ "$(sed -n 's/^pid=//p' "$TEST_LOG")" = "$launched" ] || fail "the launcher's process did not become the program"
echo "launcher clock: all cases passed"
