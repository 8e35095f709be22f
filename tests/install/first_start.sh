#!/usr/bin/env bash
# The installed calendar's first start, under X: it seeds the user's folder with a whole
# copy of the calendar beside it (the copy on the disk before it takes the name, the
# folder synced after, as strace shows), seeds an empty file anew, keeps a file with a
# note, opens four windows on one whole calendar when started four times at once, and
# shows what keeps it from starting in a box with the application title as well as on
# stderr. Exit 77 without a display, xdotool or strace.
#
#   first_start.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/../lib.sh"
needs xdotool strace
[ -n "${DISPLAY:-}" ] || skip "no display"
pid=
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null || true; }
explain() { cat "$work/err"; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
program=$work/root/usr/bin/tervalia pristine=$work/root/usr/share/tervalia/Dorvanta.dat
mkdir "$work/home"
export HOME=$work/home
unset XDG_DATA_HOME
folder=$HOME/.local/share/tervalia

# Each start paints its window and ends: a status of 0 is a window that came up.
paint() { timeout 60 "$program" --date 08.03 --exit-after-paint "$@" 2>>"$work/err"; }

# The calls that put the calendar in place, in their order: the copy made under a name
# of its own, written, synced, given the calendar's name, then the folder synced.
order() {
  awk '
    function result() { match($0, /= [0-9]+$/); return substr($0, RSTART + 2) }
    /O_DIRECTORY\) = [0-9]+$/ && /\/tervalia"/ { folder = result(); next }
    /openat\(.*"\.Dorvanta\.dat\.[^"]*", O_WRONLY\|O_CREAT\|O_EXCL/ { copy = result(); print "create"; next }
    copy != "" && $2 ~ "^write\\(" copy "," { print "write"; next }
    copy != "" && $2 ~ "^close\\(" copy "\\)" { copy = ""; next }
    $2 ~ "^fsync\\(" { fd = $2; sub(/^fsync\(/, "", fd); sub(/\).*/, "", fd)
                       if (fd == copy) print "sync-copy"; else if (fd == folder) print "sync-folder"; next }
    /linkat\(.*"\.Dorvanta\.dat\..*"Dorvanta\.dat", 0\) = 0/ { print "link"; next }
    /renameat2?\(.*"\.Dorvanta\.dat\..*"Dorvanta\.dat".*= 0/ { print "rename"; next }
  ' "$1" | uniq | tr '\n' ' '
}
traced() {
  strace -f -qq -e trace=openat,write,close,fsync,linkat,renameat,renameat2 -o "$work/trace" \
    "$program" --date 08.03 --exit-after-paint 2>>"$work/err" || fail "the traced start failed"
}

# First start: the whole calendar, durable before and after it takes its name.
traced
cmp -s "$pristine" "$folder/Dorvanta.dat" || fail "the first start did not seed the calendar"
[ "$(order "$work/trace")" = "create write sync-copy link sync-folder " ] ||
  fail "first start: the calls went $(order "$work/trace")"
[ "$(ls -A "$folder")" = Dorvanta.dat ] || fail "the seeding left files behind: $(ls -A "$folder")"

# An empty calendar (what a power cut can leave) is seeded anew, by a rename over it.
: >"$folder/Dorvanta.dat"
traced
cmp -s "$pristine" "$folder/Dorvanta.dat" || fail "the empty calendar was not seeded anew"
[ "$(order "$work/trace")" = "create write sync-copy rename sync-folder " ] ||
  fail "empty calendar: the calls went $(order "$work/trace")"

# A calendar with a note is never replaced.
printf 'note\r\n' >>"$folder/Dorvanta.dat"
cp "$folder/Dorvanta.dat" "$work/noted"
paint || fail "a later start failed"
cmp -s "$work/noted" "$folder/Dorvanta.dat" || fail "a later start changed the calendar"

# Four starts at once on an empty folder: four windows, one whole calendar.
for round in 1 2 3; do
  export XDG_DATA_HOME=$work/four$round
  starts=()
  for _ in 1 2 3 4; do paint & starts+=($!); done
  for start in "${starts[@]}"; do wait "$start" || fail "round $round: one of four starts opened no window"; done
  cmp -s "$pristine" "$XDG_DATA_HOME/tervalia/Dorvanta.dat" || fail "round $round: the calendar is not whole"
  [ "$(ls -A "$XDG_DATA_HOME/tervalia")" = Dorvanta.dat ] || fail "round $round: left $(ls -A "$XDG_DATA_HOME/tervalia")"
done
unset XDG_DATA_HOME

# Failures: a box titled Тервалия, the same words on stderr, status 1. A row runs the
# start in a shell that may first prepare its own view of the files.
box() { xdotool search --all --onlyvisible --pid "$pid" --name '^Тервалия$' 2>/dev/null | head -n 1; }
refused() {
  local why=$1 id='' status=0
  shift
  : >"$work/err"
  "$@" 2>"$work/err" &
  pid=$!
  id=$(wait_for box) || fail "$why: no message box"
  xdotool windowfocus --sync "$id" key Return
  wait "$pid" || status=$?
  pid=
  [ $status -eq 1 ] || fail "$why: status $status"
  grep -q '^tervalia: Календарь не подготовлен: ' "$work/err" || fail "$why: stderr said $(cat "$work/err")"
  echo "$why: $(cat "$work/err")"
}
refused "no HOME" env -u HOME "$program"
refused "XDG_DATA_HOME is a file" env XDG_DATA_HOME="$work/noted" "$program"
mv "$pristine" "$work/pristine"
refused "no pristine calendar" env XDG_DATA_HOME="$work/new" "$program"
mv "$work/pristine" "$pristine"
# A read-only and a full disk of their own, in a mount namespace of the start alone.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  mkdir "$work/disk"
  for row in "read-only:ro" "full:size=64k"; do
    refused "${row%%:*} XDG_DATA_HOME" unshare -m sh -c 'mount -t tmpfs -o "$1" tmpfs "$2" && XDG_DATA_HOME=$2 exec "$3"' \
      sh "${row#*:}" "$work/disk" "$program"
  done
else
  echo "NOTE: not root, so no read-only or full disk of its own"
fi
echo "first start: all checks passed"
