#!/usr/bin/env bash
# Prepares BUILD/demo: configuration files pointing at it, the data files, the external
# transmitter, and sample banks in every format.
set -euo pipefail
build=${1:-build}
demo="$build/demo"
mkdir -p "$demo"
demo_abs=$(cd "$demo" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)

printf '%s\r\n' "$demo_abs" > "$demo/config.cfg"
[ -f "$demo/midi.cfg" ] || cp "$src/data/midi.cfg" "$demo/"
[ -f "$demo/intsend.cfg" ] || cp "$src/data/intsend.cfg" "$demo/"
[ -f "$demo/sendex.cfg" ] || cp "$src/data/sendex.cfg" "$demo/"

for f in "$src"/data/*.C "$src"/data/bkwrt24b.txt; do
  [ -e "$f" ] && cp "$f" "$demo/"
done
[ -x "$build/sxout" ] && cp "$build/sxout" "$demo/sxout"
if [ -x "$build/tests/make_fixtures" ]; then
  "$build/tests/make_fixtures" "$demo" > /dev/null
fi
exit 0
