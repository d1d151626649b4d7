#!/bin/sh
# Runs every benchmark program of a build directory (bench_*) and prints its figures.
BUILD=${1:-build}
status=0
found=0
for prog in "$BUILD"/bench_*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  found=1
  echo "== $(basename "$prog")"
  if ! "$prog"; then
    echo "$(basename "$prog") failed" >&2
    status=1
  fi
  echo
done
if [ "$found" = 0 ]; then
  echo "no bench_* programs in $BUILD; build it first" >&2
  exit 1
fi
exit $status
