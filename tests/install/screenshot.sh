#!/usr/bin/env bash
# tools/screenshot, which makes the picture of the README and the software centres,
# still works with the window as it is: it writes a note through the window (it fails
# itself when the note is not written) and takes a picture of the whole page, not an
# empty or black one. Exit 77 when a tool it needs is missing.
#
#   screenshot.sh SOURCE_DIR PROGRAM CALENDAR
set -euo pipefail
source=$1 program=$2 calendar=$3

. "$(dirname "$0")/../lib.sh"

status=0
TERVALIA_PROGRAM=$program TERVALIA_PRISTINE=$calendar "$source/tools/screenshot" "$work/shot.png" || status=$?
[ $status -ne 77 ] || exit 77
[ $status -eq 0 ] || fail "tools/screenshot failed (exit $status)"
colours=$(identify -format '%k' "$work/shot.png")
size=$(identify -format '%wx%h' "$work/shot.png")
echo "screenshot: $size, $colours colours"
[ "$colours" -ge 100 ] || fail "the picture has only $colours colours"
