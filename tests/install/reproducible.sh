#!/usr/bin/env bash
# Two builds of the package in two folders must give the same bytes: package_build.sh
# builds in OUT/first and OUT/second (the copies named differently), and every .deb of
# the one must be the other's, bit for bit. Given a folder of packages already built
# (FIRST, as install_package_build leaves it), only the second build is made.
# Exit 77 when dpkg-buildpackage is missing.
#
#   reproducible.sh SOURCE_DIR OUT [FIRST]
set -euo pipefail
source=$1 out=$2 first=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"

if [ -z "$first" ]; then
  first=$out/first
  "$here/package_build.sh" "$source" "$first" tervalia
fi
"$here/package_build.sh" "$source" "$out/second" tervalia-built-elsewhere

hashes() { (cd "$1" && sha256sum ./*.deb); }
hashes "$first" >"$out/first.sha256" || fail "no packages in $first"
hashes "$out/second" >"$out/second.sha256"
cat "$out/first.sha256"
if ! diff -u "$out/first.sha256" "$out/second.sha256"; then
  command -v diffoscope >/dev/null && diffoscope "$first"/tervalia_*.deb "$out/second"/tervalia_*.deb | head -n 60
  fail "two builds in two folders differ"
fi
echo "reproducible: two builds in two folders, the same bytes"
