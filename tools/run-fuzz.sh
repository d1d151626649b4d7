#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60) on a copy of its seed
# corpus; any crash, leak or sanitizer report fails the run.
set -euo pipefail
seconds=${1:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset fuzz -S "$src" > /dev/null
cmake --build "$src/build-fuzz" -j "$(nproc)" > /dev/null
status=0
for target in "$src"/build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="$src/build-fuzz/corpus/$name"
  mkdir -p "$work" "$src/build-fuzz/artifacts/$name"
  seeds="$src/tests/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  log="$src/build-fuzz/$name.log"
  # Undefined behaviour stops the target (it is built not to recover), and is looked for in the
  # log as well, in case a report slips through without stopping it.
  if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$src/build-fuzz/artifacts/$name/" "$work" > "$log" 2>&1 &&
     ! grep -q 'runtime error:' "$log"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$name: $runs runs in ${seconds}s, no crash"
  else
    echo "$name: FAILED, see $log"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
