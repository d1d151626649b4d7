#!/usr/bin/env python3
"""Prints the failed tests of a ctest JUnit file with their output, then one summary line.

usage: test-report.py RESULTS.xml LOG
Exits 1 when a test failed or no test ran.
"""
import re
import sys
import xml.etree.ElementTree as ET

MAX_LINES = 200  # of one failed test's output; the log keeps all of it


def skip_reason(case):
    """The line GTEST_SKIP wrote after its "Skipped" marker, if any."""
    lines = (case.findtext("system-out") or "").split("\n")
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1].strip():
            return lines[i + 1].strip()
    return "skipped"


# ctest's line for a test that did not pass: "12/80 Test #12: NAME ....***Exception: SegFault  0.2 sec"
ENDING = re.compile(r"Test +#\d+: (\S+) \.*\s*\*\*\*(Exception: \S+|Timeout|Failed|Not Run)")


def endings(log):
    """How each test that did not pass ended, from ctest's log: the JUnit file says only "fail"."""
    found = {}
    try:
        with open(log, errors="replace") as f:
            for line in f:
                m = ENDING.search(line)
                if m:
                    found[m.group(1)] = m.group(2).replace("Exception: ", "crashed: ")
    except OSError:
        pass
    return found


def main():
    results, log = sys.argv[1], sys.argv[2]
    try:
        cases = ET.parse(results).getroot().iter("testcase")
    except (OSError, ET.ParseError) as e:
        print(f"no test results ({e}); ctest's output follows")
        with open(log, errors="replace") as f:
            print(f.read()[-20000:])
        return 1
    passed, failed, skipped = 0, [], []
    for case in cases:
        status = case.get("status", "")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed.append(case)
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            skipped.append(case)
        else:
            passed += 1
    ended = endings(log)
    for case in failed:
        name = case.get("name")
        how = ended.get(name, "Failed")
        print(f"\n---- FAILED {name} ({how}, {case.get('time', '?')} s)")
        out = case.findtext("system-out") or ""
        if not out.strip():
            print("[no output]")
        lines = out.rstrip("\n").split("\n")
        if len(lines) > MAX_LINES:
            print(f"[{len(lines) - MAX_LINES} earlier lines in {log}]")
            lines = lines[-MAX_LINES:]
        print("\n".join(lines))
    if skipped:
        print("\nSkipped:")
        for case in skipped:
            print(f"  {case.get('name').split('  #')[0]}: {skip_reason(case)}")
    if failed:
        print("\nFailed: " + ", ".join(f"{c.get('name')} ({ended.get(c.get('name'), 'Failed')})" for c in failed))
    summary = f"{passed} passed, {len(failed)} failed"
    if skipped:
        summary += f", {len(skipped)} skipped"
    print(f"tests: {summary}")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
