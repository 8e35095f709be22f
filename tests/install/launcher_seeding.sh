#!/usr/bin/env bash
# The launcher and the user's calendar file: seeded from the pristine calendar on the
# first start, kept with its notes on every later one, and nothing made or started
# when the start is refused.
#
#   launcher_seeding.sh LAUNCHER FAKE_PROGRAM
set -euo pipefail
launcher=$1 fake=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home TEST_LOG=$work/log TERVALIA_PROGRAM=$fake TERVALIA_PRISTINE=$work/pristine
unset XDG_DATA_HOME TEST_NOTE
mkdir "$HOME"
folder=$HOME/.local/share/tervalia
printf 'first calendar\n' >"$TERVALIA_PRISTINE"

# --real-clock keeps libfaketime out of it: here only the file matters.
start() { rm -f "$TEST_LOG"; "$launcher" --real-clock; }

# First start: the folder is made, the calendar copied, the program runs in the folder.
start
cmp -s "$TERVALIA_PRISTINE" "$folder/Dorvanta.dat" || fail "the first start did not seed the pristine calendar"
grep -qx "folder=$folder" "$TEST_LOG" || fail "the program did not run in $folder"
[ "$(ls -A "$folder")" = Dorvanta.dat ] || fail "the seeding left files behind: $(ls -A "$folder")"

# The program writes a note; a later start, even with a newer pristine calendar, keeps it.
TEST_NOTE="my note" start
printf 'second calendar\n' >"$TERVALIA_PRISTINE"
start
[ "$(cat "$folder/Dorvanta.dat")" = "$(printf 'first calendar\nmy note')" ] ||
  fail "the second start did not keep the notes: $(cat "$folder/Dorvanta.dat")"

# XDG_DATA_HOME moves the folder.
XDG_DATA_HOME=$work/data start
cmp -s "$TERVALIA_PRISTINE" "$work/data/tervalia/Dorvanta.dat" || fail "XDG_DATA_HOME was not used"
grep -qx "folder=$work/data/tervalia" "$TEST_LOG" || fail "the program did not run in \$XDG_DATA_HOME/tervalia"

# Without a pristine calendar the first start fails and leaves no half-made calendar.
fresh=$work/fresh
status=0
XDG_DATA_HOME=$fresh TERVALIA_PRISTINE=$work/missing start 2>/dev/null || status=$?
[ $status -ne 0 ] || fail "a start without a pristine calendar succeeded"
[ ! -e "$TEST_LOG" ] || fail "the program was started without a calendar"
[ -z "$(ls -A "$fresh/tervalia")" ] || fail "a failed seeding left $(ls -A "$fresh/tervalia")"

# Wrong options: status 2, no folder made, no program started.
rm -f "$TEST_LOG"
while read -r args; do
  status=0
  # shellcheck disable=SC2086 # the row is a list of words
  XDG_DATA_HOME=$work/refused "$launcher" $args 2>/dev/null || status=$?
  [ $status -eq 2 ] || fail "'$args' ended with status $status, not 2"
  if [ -e "$work/refused" ] || [ -e "$TEST_LOG" ]; then fail "'$args' still went ahead"; fi
done <<'ROWS'
--date
--date 8.3
--date 29.02
--date 31.04
--date 01.13
--date 15.06.2010
--tomorrow
ROWS
echo "launcher seeding: all cases passed"
