#!/usr/bin/env bash
# Stands in for the calendar program in the launcher tests: records the folder it runs
# in, the day and time its clock shows and its process number into $TEST_LOG, and
# writes $TEST_NOTE, when given, into the calendar file as the window's note writing
# would.
set -euo pipefail
{ echo "folder=$PWD"; echo "date=$(date +%F)"; echo "clock=$(date '+%F %T')"; echo "pid=$$"; } >"$TEST_LOG"
[ -z "${TEST_NOTE:-}" ] || echo "$TEST_NOTE" >>Dorvanta.dat
