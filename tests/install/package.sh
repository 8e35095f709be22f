#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and reads it with dpkg-deb: exactly
# the expected files, the launcher and the tools executable, the dependencies a fresh
# Debian 12 needs, and no maintainer scripts (so removing the package touches nothing
# outside its own files, above all not the users' calendars). Exit 77 without
# dpkg-deb or dpkg-shlibdeps.
#
#   package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/tervalia_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single tervalia_*.deb"; fi
deb=${debs[0]}
dpkg-deb -I "$deb"

# The files, directories aside.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2 >"$work/files"
cat >"$work/expected" <<'FILES'
-rwxr-xr-x ./usr/bin/dorvanta
-rwxr-xr-x ./usr/bin/tervalia
-rwxr-xr-x ./usr/libexec/tervalia/tervalia
-rw-r--r-- ./usr/share/applications/tervalia.desktop
-rw-r--r-- ./usr/share/doc/tervalia/PT-Sans-LICENSE
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tervalia.png
-rw-r--r-- ./usr/share/man/man1/dorvanta.1.gz
-rw-r--r-- ./usr/share/man/man1/tervalia.1.gz
-rw-r--r-- ./usr/share/metainfo/org.example.tervalia.metainfo.xml
-rw-r--r-- ./usr/share/tervalia/Dorvanta.dat
FILES
diff -u "$work/expected" "$work/files" || fail "the package holds other files than expected"

# The control archive: only control and md5sums, no scripts run at install or removal.
members=$(dpkg-deb -I "$deb" | awk '/^ +[0-9]+ bytes, +[0-9]+ lines/ { print $5 == "*" ? $6 : $5 }' | sort | tr '\n' ' ')
[ "$members" = "control md5sums " ] || fail "unexpected control members: $members"

[ "$(dpkg-deb -f "$deb" Package)" = tervalia ] || fail "the package is not called tervalia"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
# Package names of Depends, versions and alternatives aside.
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ') "
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libstdc++6 libc6 faketime fonts-paratype; do
  [[ $depends == *" $needed "* ]] || fail "Depends lacks $needed:$depends"
done
echo "package: all checks passed"
