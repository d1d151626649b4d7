#!/usr/bin/env bash
# Tries the bash completion of both programs as a shell would: each case is a command line and
# words the completion must offer (or, after !, must not).
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
system=/usr/share/bash-completion/bash_completion
[ -r "$system" ] || { echo "bash-completion is not installed ($system)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/aquila.syx" "$work/FACTORY.SX" "$work/notes.txt" "$work/ram.wsram"
mkdir "$work/folder"

faults=0
check() {
  local line=$1; shift
  local out
  out=$(cd "$work" && PATH="$build:$PATH" bash --norc --noprofile -c '
    source "$1"; source "$2"; source "$3"
    line=$4
    read -r -a COMP_WORDS <<< "$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMP_LINE=$line; COMP_POINT=${#line}
    "_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$system" "$src/docs/completion/bankwright" "$src/docs/completion/sxout" "$line")
  for want in "$@"; do
    if [[ $want == !* ]]; then
      grep -qxF -- "${want#!}" <<< "$out" && { echo "completion of '$line' offers ${want#!}: $(echo $out)"; faults=1; }
    else
      grep -qxF -- "$want" <<< "$out" || { echo "completion of '$line' lacks $want: $(echo $out)"; faults=1; }
    fi
  done
}

check "bankwright an" analyse
check "bankwright " list copy check diff rebank index find dupes
check "bankwright dupes --by " data name
check "bankwright index --forget " folder !aquila.syx
check "bankwright check --mo" --model
check "bankwright check --model " original ex ad
check "bankwright analyse --format " sx syx blk xor wsram
check "bankwright list " aquila.syx FACTORY.SX ram.wsram folder '!notes.txt'
check "bankwright rename aquila.syx RAM1:p" patch: perf:
check "bankwright rename aquila.syx RA" RAM1: RAM2: RAM3:
check "sxout --p" --port
check "sxout " aquila.syx FACTORY.SX '!notes.txt' '!ram.wsram'

[ $faults -eq 0 ] && echo "completion: every case offered what it should"
exit $faults
