#!/usr/bin/env bash
# Reads the Debian package that package_build.sh made, with dpkg-deb and readelf:
# exactly the expected files, the calendar and the tool executable, the dependencies a
# fresh Debian 12 needs, no maintainer scripts (so removing the package touches nothing
# outside its own files, above all not the users' calendars), binaries hardened as
# Debian's are, with their debug symbols in a -dbgsym package, and no copy of PT Sans
# inside (fonts-paratype brings it). Exit 77 without dpkg-deb or readelf, or when no
# package was built.
#
#   package.sh DEB_DIR
set -euo pipefail
dir=$1

. "$(dirname "$0")/../lib.sh"
needs dpkg-deb readelf

debs=("$dir"/tervalia_*.deb)
[ -f "${debs[0]}" ] || skip "no package was built (see install_package_build)"
[ ${#debs[@]} -eq 1 ] || fail "more than one tervalia_*.deb in $dir"
deb=${debs[0]}
dpkg-deb -I "$deb"
dbgsym=("$dir"/tervalia-dbgsym_*.deb)
[ -f "${dbgsym[0]}" ] || fail "no tervalia-dbgsym package beside $deb"
for package in "$deb" "${dbgsym[0]}"; do
  ar t "$package" | grep -qx data.tar.xz || fail "$package is not compressed with xz"
done

# The files, directories aside.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2 >"$work/files"
cat >"$work/expected" <<'FILES'
-rwxr-xr-x ./usr/bin/dorvanta
-rwxr-xr-x ./usr/bin/tervalia
-rw-r--r-- ./usr/share/applications/tervalia.desktop
-rw-r--r-- ./usr/share/bash-completion/completions/dorvanta
-rw-r--r-- ./usr/share/bash-completion/completions/tervalia
-rw-r--r-- ./usr/share/doc/tervalia/changelog.gz
-rw-r--r-- ./usr/share/doc/tervalia/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/22x22/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/tervalia.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tervalia.svg
-rw-r--r-- ./usr/share/man/man1/dorvanta.1.gz
-rw-r--r-- ./usr/share/man/man1/tervalia.1.gz
-rw-r--r-- ./usr/share/man/ru/man1/tervalia.1.gz
-rw-r--r-- ./usr/share/metainfo/org.example.tervalia.metainfo.xml
-rw-r--r-- ./usr/share/tervalia/Dorvanta.dat
-rw-r--r-- ./usr/share/tervalia/guide.html
-rw-r--r-- ./usr/share/tervalia/screenshot.png
FILES
diff -u "$work/expected" "$work/files" || fail "the package holds other files than expected"

# The control archive: only control and md5sums, no scripts run at install or removal.
members=$(dpkg-deb -I "$deb" | awk '/^ +[0-9]+ bytes, +[0-9]+ lines/ { print $5 == "*" ? $6 : $5 }' | sort | tr '\n' ' ')
[ "$members" = "control md5sums " ] || fail "unexpected control members: $members"

[ "$(dpkg-deb -f "$deb" Package)" = tervalia ] || fail "the package is not called tervalia"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"
# Package names of Depends, versions and alternatives aside.
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ') "
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libstdc++6 libc6 fonts-paratype; do
  [[ $depends == *" $needed "* ]] || fail "Depends lacks $needed:$depends"
done
# The calendar keeps its day itself: nothing preloaded, nothing to depend on for it.
[[ $depends != *faketime* ]] || fail "Depends still names faketime:$depends"

# The binaries as Debian hardens them: relocations read-only after immediate binding,
# checked libc calls, no run path of their own, no compiler notes left after stripping.
dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/dorvanta usr/bin/tervalia; do
  elf=$work/root/$binary
  dynamic=$(readelf -dW "$elf") symbols=$(readelf --dyn-syms -W "$elf")
  grep -q GNU_RELRO <<<"$(readelf -lW "$elf")" || fail "$binary has no read-only relocations"
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$binary is not bound at start"
  ! grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic" || fail "$binary has a run path"
  checked=$(grep -Eo '__[a-z0-9_]+_chk' <<<"$symbols" | grep -v '^__stack_chk' || true)
  [ -n "$checked" ] || fail "$binary calls no checked libc function"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$binary has no stack protector"
  ! readelf -SW "$elf" | grep -E ' \.(comment|note) ' || fail "$binary keeps sections a stripped binary does not need"
done
# The faces are loaded from fonts-paratype's files: the program holds no resource of that
# name (Qt keeps resource names in UTF-16), only the path.
program=$work/root/usr/bin/tervalia
! LC_ALL=C grep -qaP '\x00P\x00T\x00S\x005\x005\x00F' "$program" || fail "the program carries its own PT Sans"
grep -qa /usr/share/fonts/truetype/paratype/PTS55F.ttf "$program" || fail "the program does not load fonts-paratype's PT Sans"
echo "package: all checks passed"
