# shellcheck shell=bash
# Sourced by the scripts that want an X display of their own.
#
# own_display FILE SIZE: starts an Xvfb of SIZE (1280x1024, say) whose number the server
# picks among the free ones, writing it to FILE (a server of an earlier run may still
# hold a fixed number); sets xvfb to the server's process and exports DISPLAY once the
# server says it is ready, or returns 1. -noreset: a server that resets when its last
# client goes refuses one that connects meanwhile.
own_display() {
  local number=$1 size=$2
  : >"$number"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # the caller stops it
  xvfb=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || return 1
  DISPLAY=:$(tr -d '[:space:]' <"$number")
  export DISPLAY
}
