#!/usr/bin/env bash
# The window's faces and sizes under a platform theme: the real program on an Xvfb of
# its own, grabbed without a theme and with qt6ct (unconfigured, and set to a large
# bold serif font); the grabs must be the same but for the caret of the focused pane.
#
#   theme.sh TERVALIA DORVANTA FIXTURE
#
# Exit 77 (skipped) when a tool it needs is missing.
set -euo pipefail
program=$(realpath "$1") dorvanta=$2 fixture=$3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

. "$(dirname "$0")/../lib.sh"
needs Xvfb xdotool /usr/bin/import /usr/bin/compare /usr/bin/convert
[ -n "$(find /usr/lib -path '*/qt6/plugins/platformthemes/libqt6ct.so' -print -quit)" ] ||
  skip "qt6ct is not installed (tools/install-deps installs it)"
xvfb= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb"
}
explain() { cat "$work/log"; }

. "$tools/own-display.sh"
own_display "$work/display" 1280x1024 || fail "Xvfb did not start"
"$dorvanta" encode "$fixture" "$work/Dorvanta.dat"
mkdir -p "$work/bare" "$work/configured/qt6ct"
printf '[Fonts]\ngeneral="DejaVu Serif,14,-1,5,700,0,0,0,0,0,0,0,0,0,0,1"\n' >"$work/configured/qt6ct/qt6ct.conf"

# grab NAME [VARIABLE=VALUE...]: the window on 8 March 2010, to NAME.png, the caret of
# the focused pane Memo5 (window columns 104 to 111 of its first line) blanked out.
window() { xdotool search --onlyvisible --name '^Тервалия $' | head -n 1; }
grab() {
  local name=$1 id=
  shift
  (cd "$work" && exec env -u QT_QPA_PLATFORMTHEME -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 HOME="$work" "$@" \
    "$program" --folder . --date 08.03 >"$work/log" 2>&1) &
  pid=$!
  id=$(wait_for window) || fail "no window came up ($name)"
  # The theme applies its settings once the event loop runs.
  sleep 1
  /usr/bin/import -window "$id" "$work/$name.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  /usr/bin/convert "$work/$name.png" -fill black -draw 'rectangle 104,280 111,300' "$work/$name.png"
}

grab plain
for theme in bare configured; do
  grab "$theme" QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$work/$theme"
  differing=$(/usr/bin/compare -metric AE "$work/plain.png" "$work/$theme.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "under qt6ct ($theme) $differing pixels differ"
  echo "qt6ct, $theme: the same grab"
done
echo "PASS: theme"
