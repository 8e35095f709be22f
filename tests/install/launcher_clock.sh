#!/usr/bin/env bash
# The launcher and the clock: outside 2010 it moves the program to today's day and
# month of 2010 with libfaketime, in 2010 it leaves the clock alone, --date picks the
# day and --real-clock never moves it. Exit 77 without faketime.
#
#   launcher_clock.sh LAUNCHER FAKE_PROGRAM
set -euo pipefail
launcher=$1 fake=$2

faketime=$(command -v faketime) || { echo "SKIP: faketime is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home TEST_LOG=$work/log TERVALIA_PROGRAM=$fake TERVALIA_PRISTINE=$work/pristine
unset XDG_DATA_HOME TEST_NOTE
mkdir "$HOME"
: >"$TERVALIA_PRISTINE"

# The computer's clock is set by an outer libfaketime. The launcher's own faketime is a
# stand-in that records the time asked for and starts the program unmoved, since
# libfaketime inside libfaketime counts from the wrong clock.
mkdir "$work/bin"
cat >"$work/bin/faketime" <<'STUB'
#!/usr/bin/env bash
echo "$1" >"$TEST_MOVED"
shift
exec "$@"
STUB
chmod +x "$work/bin/faketime"
export TEST_MOVED=$work/moved

# computer's clock | launcher options | time the launcher asks for ("-": the real clock)
while IFS='|' read -r now options wanted; do
  rm -f "$TEST_LOG" "$TEST_MOVED"
  # shellcheck disable=SC2086 # the options are a list of words
  PATH=$work/bin:$PATH "$faketime" "$now" "$launcher" $options || fail "$now $options: the launcher failed"
  [ -e "$TEST_LOG" ] || fail "$now $options: the program was not started"
  if [ "$wanted" = - ]; then
    [ ! -e "$TEST_MOVED" ] || fail "$now $options: the clock was moved to $(cat "$TEST_MOVED")"
  else
    [ -e "$TEST_MOVED" ] || fail "$now $options: the clock was not moved"
    [[ $(cat "$TEST_MOVED") =~ ^$wanted$ ]] || fail "$now $options: moved to $(cat "$TEST_MOVED"), not $wanted"
  fi
done <<'ROWS'
2010-06-15 12:00:00||-
2010-01-01 00:00:05||-
2010-12-31 23:59:50||-
2009-12-31 23:58:00||2010-12-31 23:58:0[0-9]
2011-01-01 00:00:00||2010-01-01 00:00:0[0-9]
2026-08-20 18:30:00||2010-08-20 18:30:0[0-9]
2012-02-29 09:15:00||2010-02-28 09:15:0[0-9]
2010-06-15 12:00:00|--date 08.03|2010-03-08 12:00:0[0-9]
2026-08-20 18:30:00|--date 31.12|2010-12-31 18:30:0[0-9]
2026-08-20 18:30:00|--real-clock|-
2010-06-15 12:00:00|--real-clock|-
2026-08-20 18:30:00|--real-clock --date 08.03|-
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
echo "launcher clock: all cases passed"
