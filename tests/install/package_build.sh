#!/usr/bin/env bash
# Builds the Debian package with the one command the README gives, on a copy of the
# source tree (build folders left out), so that the command itself is what is tested.
# The copy keeps its files' times, so a second run only rebuilds what changed. The
# package tests then read OUT/src/build-package/tervalia_*.deb.
# Exit 77 without dpkg-deb or dpkg-shlibdeps.
#
#   package_build.sh SOURCE_DIR OUT
set -euo pipefail
source=$1 out=$2

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

mkdir -p "$out/src"
find "$out/src" -mindepth 1 -maxdepth 1 ! -name build-package -exec rm -rf {} +
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$out/src" -xf -
rm -f "$out"/src/build-package/tervalia_*.deb

# ccache, where there is one, shares its cache with the developer's other builds.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cd "$out/src"
if ! cmake --workflow --preset package >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  echo "FAIL: cmake --workflow --preset package failed (whole log: $out/build.log)" >&2
  exit 1
fi
ls build-package/tervalia_*.deb
