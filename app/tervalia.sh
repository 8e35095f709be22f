#!/usr/bin/env bash
# Usage: tervalia [--date DD.MM] [--real-clock]
#        tervalia --help | --version
#
# Starts the calendar the way a user starts it: in the user's own calendar folder
# ($XDG_DATA_HOME/tervalia, by default ~/.local/share/tervalia), whose Dorvanta.dat is
# copied from the pristine calendar on the first start only and never overwritten
# afterwards, since it holds the user's notes. The calendar lives in 2010, so in any
# other year the clock is moved to today's day and month of 2010 with libfaketime.
#
#   --date DD.MM   start on this day of 2010 instead of today's day and month
#   --real-clock   leave the clock alone (outside 2010 the calendar says so and ends)
#   --version      print the version and end
#   -h, --help     print this help and end
set -euo pipefail
version=@PROJECT_VERSION@ # the build writes it into the installed copy

here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
program=${TERVALIA_PROGRAM:-$here/../libexec/tervalia/tervalia}
pristine=${TERVALIA_PRISTINE:-$here/../share/tervalia/Dorvanta.dat}
folder=${XDG_DATA_HOME:-$HOME/.local/share}/tervalia

day='' real=''
while [ $# -gt 0 ]; do
  case $1 in
  --date)
    if [ $# -lt 2 ] || ! [[ $2 =~ ^([0-3][0-9])\.([01][0-9])$ ]]; then
      echo "tervalia: --date takes DD.MM" >&2
      exit 2
    fi
    day=2010-${BASH_REMATCH[2]}-${BASH_REMATCH[1]}
    date -d "$day" >/dev/null 2>&1 || { echo "tervalia: $2 is no day of 2010" >&2; exit 2; }
    shift 2 ;;
  --real-clock) real=1; shift ;;
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  --version) echo "tervalia $version"; exit 0 ;;
  *) echo "tervalia: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

mkdir -p "$folder"
if [ ! -e "$folder/Dorvanta.dat" ]; then
  # Copy beside it first and rename, so that an interrupted copy never looks like a calendar.
  cp "$pristine" "$folder/.Dorvanta.dat.new"
  mv -n "$folder/.Dorvanta.dat.new" "$folder/Dorvanta.dat"
  rm -f "$folder/.Dorvanta.dat.new"
fi
cd "$folder"

# One reading of the clock, so that a start at midnight cannot mix two days.
read -r year month_day time < <(date '+%Y %m-%d %H:%M:%S')
if [ -z "$day" ] && [ -z "$real" ] && [ "$year" != 2010 ]; then
  day=2010-$month_day
  [ "$day" = 2010-02-29 ] && day=2010-02-28 # 2010 has no leap day
fi
if [ -z "$day" ] || [ -n "$real" ]; then
  exec "$program"
fi
# libfaketime is preloaded here, not started through its faketime command: that command
# would stay behind as the program's parent, and a desktop that ends the process it
# started would end only the command, leaving the program running and the command's
# semaphore behind, which refuses a later start that gets the same process number.
# The dynamic linker reads $LIB as its own library folder (lib/x86_64-linux-gnu here).
# shellcheck disable=SC2016 # for ld.so, not the shell
libfaketime='/usr/$LIB/faketime/libfaketime.so.1'
# libfaketime lives in the environment, and everything the program starts would inherit
# it: a browser in 2010 trusts no certificate. So the launcher names what it changes and
# keeps the user's own values beside it; the program gives them back to the browser it
# opens.
saved=(LD_PRELOAD FAKETIME FAKETIME_SHARED)
for name in "${saved[@]}"; do
  if [ -n "${!name+set}" ]; then export "TERVALIA_SAVED_$name=${!name}"; else unset "TERVALIA_SAVED_$name"; fi
done
export TERVALIA_SAVED="${saved[*]}"
# The clock starts at the moved time and ticks from there; an outer libfaketime's shared
# clock is not the program's.
export LD_PRELOAD=$libfaketime${LD_PRELOAD:+:$LD_PRELOAD} FAKETIME="@$day $time"
unset FAKETIME_SHARED
[ "$(date +%Y 2>/dev/null)" = 2010 ] || { echo "tervalia: libfaketime is needed (apt-get install libfaketime)" >&2; exit 1; }
exec "$program"
