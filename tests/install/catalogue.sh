#!/usr/bin/env bash
# What a software centre gets: appstreamcli compose, as distributions run it on their
# packages, turns the installed tree into a catalogue entry for the calendar with its
# icons. Without icons of 64 pixels and more it drops the entry. Exit 77 without
# appstreamcli compose (package appstream-compose).
#
#   catalogue.sh BUILD_DIR
set -euo pipefail
build=$1

. "$(dirname "$0")/../lib.sh"
appstreamcli compose --help >/dev/null 2>&1 || skip "appstreamcli compose is not installed (tools/install-deps installs it)"

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
appstreamcli compose --no-net --no-color --origin=tervalia --result-root="$work/out" "$work/root" ||
  fail "appstreamcli compose reports problems"

catalogue=$(zcat "$work"/out/usr/share/swcatalog/xml/tervalia.xml.gz)
echo "$catalogue"
grep -q '<id>org.example.tervalia</id>' <<<"$catalogue" || fail "the catalogue has no entry for the calendar"
for size in 64 128; do
  grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$catalogue" || fail "the entry has no $size-pixel icon"
  [ -f "$work/out/usr/share/swcatalog/icons/tervalia/${size}x${size}/org.example.tervalia.png" ] ||
    fail "the $size-pixel icon is not in the catalogue's icons"
done
echo "catalogue: all checks passed"
