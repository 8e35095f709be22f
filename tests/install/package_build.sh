#!/usr/bin/env bash
# Builds the Debian packages with the command the README gives, dpkg-buildpackage, on a
# copy of the source tree (build folders and .git left out), so that debian/ itself is
# what is tested. The package tests then read OUT/tervalia_*.deb. Exit 77 without
# dpkg-buildpackage or debhelper.
#
#   package_build.sh SOURCE_DIR OUT [FOLDER]
# FOLDER (default tervalia) names the copy: two builds in two folders must agree.
set -euo pipefail
source=$1 out=$2 folder=${3:-tervalia}

for tool in dpkg-buildpackage dh; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

rm -rf "$out"
mkdir -p "$out/$folder"
tar -C "$source" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | tar -C "$out/$folder" -xf -

# ccache, where there is one, shares its cache with the developer's other builds.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
# dpkg builds on one core unless told.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}
cd "$out/$folder"
if ! dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  echo "FAIL: dpkg-buildpackage failed (whole log: $out/build.log)" >&2
  exit 1
fi
ls "$out"/*.deb
