#!/usr/bin/env bash
# Runs the test suite of a build tree and reports it for a person: the output of each failed
# test, then one summary line. ctest's whole output stays in BUILD/test-log.txt and the results
# in BUILD/test-results.xml.
set -uo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
log="$build/test-log.txt"
results="$build/test-results.xml"
rm -f "$results"
echo "== running the tests (full log: $log)"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --output-junit "$results" > "$log" 2>&1
status=$?
python3 "$src/tools/test-report.py" "$results" "$log" || status=1
exit $status
