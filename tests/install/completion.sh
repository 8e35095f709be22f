#!/usr/bin/env bash
# The installed bash completion offers what the programs take: dorvanta's commands, each
# command's options and files where a file goes; tervalia's options. Exit 77 when
# bash-completion is missing.
#
#   completion.sh BUILD_DIR
set -uo pipefail
build=$1

. "$(dirname "$0")/../lib.sh"

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
# Where bash-completion looks for the completion of a command it meets.
dir=$(pkg-config --variable=completionsdir bash-completion 2>/dev/null) || dir=/usr/share/bash-completion/completions
[ -f /usr/share/bash-completion/bash_completion ] || skip "bash-completion is not installed (tools/install-deps installs it)"
for program in dorvanta tervalia; do
  [ -f "$work/root$dir/$program" ] || fail "no completion for $program in $dir"
done

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
source "$work/root$dir/dorvanta"
source "$work/root$dir/tervalia"
cd "$work" && mkdir calendars && touch calendars/Dorvanta.dat

# What completing the last word of a command line offers, sorted, on one line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "_$1" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}
expect() {
  local want=$1; shift
  local got; got=$(offered "$@")
  [ "$got" = "$want" ] || fail "completing '$*' offers '$got', not '$want'"
}

expect "check convert decode encode note search show" dorvanta ''
expect "search show" dorvanta s
expect "--help --version" dorvanta --
expect "--cp1251 --help" dorvanta encode --
expect "--help --line" dorvanta search Dorvanta.dat -
expect "calendars/Dorvanta.dat" dorvanta show calendars/D
expect "" dorvanta show calendars/Dorvanta.dat 0
expect "calendars/Dorvanta.dat" dorvanta search --line calendars/
expect "calendars/Dorvanta.dat" dorvanta encode --cp1251 calendars/Dorvanta.dat calendars/
expect "--date --folder --help --pristine --real-clock --version" tervalia ''
expect "--real-clock" tervalia --r
expect "" tervalia --date 0
expect "" tervalia --date=0
echo "completion: all checks passed"
