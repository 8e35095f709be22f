#!/usr/bin/env bash
# Lintian, as Debian runs it on every upload, on what package_build.sh made (the
# .changes: the package and its -dbgsym): it must print nothing at its default level. Exit 77 without lintian, or when no
# package was built.
#
#   lintian.sh DEB_DIR
set -euo pipefail
dir=$1

command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
changes=("$dir"/tervalia_*.changes)
[ -f "${changes[0]}" ] || { echo "SKIP: no package was built (see install_package_build)"; exit 77; }

# Run as root (CI is), lintian would only warn about that.
root=()
[ "$(id -u)" -ne 0 ] || root=(--allow-root)
status=0
said=$(lintian "${root[@]}" --fail-on error,warning "${changes[@]}" 2>&1) || status=$?
if [ $status -ne 0 ] || [ -n "$said" ]; then
  echo "$said"
  echo "FAIL: lintian has something to say (exit $status)" >&2
  exit 1
fi
echo "lintian: nothing to say"
