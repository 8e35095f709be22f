# The start every shell test shares. A test sources it first:
#
#   . "$(dirname "$0")/../lib.sh"
#
# and then has:
#   $work        a fresh folder, removed when the test ends, after the test's own
#                `cleanup` function has run (when it defines one)
#   fail TEXT    prints "FAIL: TEXT", then what the test's `explain` function prints
#                (when it defines one: its program's log, say), and ends the test
#   poll CMD     runs CMD every tenth of a second until it succeeds, for 30 s at the
#                most (CI machines can be slow); returns 1 when it never did
#   wait_for CMD the same until CMD prints something, which it then prints

work=$(mktemp -d)

lib_exit() {
  local status=$?
  set +e
  if declare -F cleanup >/dev/null; then cleanup; fi
  rm -rf "$work"
  exit "$status"
}
trap lib_exit EXIT

fail() {
  echo "FAIL: $*" >&2
  if declare -F explain >/dev/null; then explain >&2 2>/dev/null || true; fi
  exit 1
}

poll() {
  local _
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

wait_for() {
  local out _
  for _ in $(seq 300); do
    out=$("$@" 2>/dev/null || true)
    [ -n "$out" ] && { printf '%s\n' "$out"; return 0; }
    sleep 0.1
  done
  return 1
}

# skip TEXT    ends the test as skipped (exit 77), saying why; under CI, where
#              tools/install-deps has installed everything, a skip is a failure
# needs TOOL…  skips the test unless every TOOL is a command here
skip() {
  [ "${CI:-}" = true ] && fail "$* (CI has everything a test needs)"
  echo "SKIP: $*"
  exit 77
}

needs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (tools/install-deps installs it)"
  done
}
