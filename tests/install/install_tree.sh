#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and reads it as a desktop would: the menu
# entry and the software-centre entry validate and point at what is installed, the
# icon is there in every size, the manual pages render cleanly, and the installed
# program tells its version. Exit 77 when a validator is missing.
#
#   install_tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2

. "$(dirname "$0")/../lib.sh"
needs desktop-file-validate appstreamcli groff

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
usr=$work/root/usr
entry=$usr/share/applications/tervalia.desktop

desktop-file-validate "$entry" || fail "the menu entry does not validate"
grep -qx 'Name=Тервалия' "$entry" || fail "the menu entry is not named Тервалия"
for metainfo in "$usr"/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "$metainfo does not validate"
done
# The whole tree: the metainfo's launchable must name an installed desktop file.
appstreamcli validate-tree --no-net "$work/root" || fail "the installed tree does not validate"

# What the entry names is there: the program on PATH, the icon in the theme.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$usr/bin/$exec_name" ] || fail "Exec=$exec_name is not installed in bin/"
# Every size a desktop asks for, each as large as its folder says, and the scalable one.
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  [ -f "$icon" ] || fail "Icon=$icon_name is not in the hicolor theme at $size pixels"
  # A PNG keeps its width and height as 32-bit numbers at bytes 16 to 23.
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | xargs)" = "$size $size" ] ||
    fail "$icon is not $size x $size"
done
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$icon_name.svg" || fail "Icon=$icon_name has no scalable SVG"

for page in "$usr"/share/man/man1/tervalia.1.gz "$usr"/share/man/ru/man1/tervalia.1.gz "$usr"/share/man/man1/dorvanta.1.gz; do
  [ -f "$page" ] || fail "$page is not installed"
  warnings=$(zcat "$page" | groff -k -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# The installed program knows its version and opens its help with the usage line.
[ "$("$usr/bin/tervalia" --version)" = "tervalia $version" ] || fail "tervalia --version does not say tervalia $version"
[[ $("$usr/bin/tervalia" --help | head -n 1) == "Usage: tervalia "* ]] || fail "tervalia --help does not open with its usage line"
[ -f "$usr/share/tervalia/Dorvanta.dat" ] || fail "the pristine calendar is not in share/tervalia/"
echo "install tree: all checks passed"
