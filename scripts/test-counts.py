#!/usr/bin/env python3
"""Counts the tests of one ctest run from its JUnit file (ctest --output-junit).

The unit is the GoogleTest case: a ctest test that ran GoogleTest cases
counts each of them (natively each case is its own ctest test; in the DLL
build a whole program runs under Wine as one ctest test), and every other
ctest test (a script, a package check) counts as one.

Prints "PASSED FAILED SKIPPED" on the first line, then one line per reason
for skipping (with the cases skipped for it) and one per failure.

    scripts/test-counts.py build/logs/native.junit.xml
"""
import re
import sys
import xml.etree.ElementTree as ET

RUN = "[ RUN      ] "
ENDS = {"[       OK ] ": "passed", "[  FAILED  ] ": "failed", "[  SKIPPED ] ": "skipped"}
SKIP_MARK = re.compile(r":\d+: Skipped$")


def gtest_cases(output):
    """(name, outcome, reason) for each GoogleTest case in a program's output."""
    cases = []
    current = None
    reason = None
    for line in output.splitlines():
        if line.startswith(RUN):
            if current is not None:  # the previous case never ended
                cases.append((current, "failed", "did not finish"))
            current, reason = line[len(RUN):].strip(), None
            continue
        if current is None:
            continue
        if SKIP_MARK.search(line):
            reason = []
            continue
        end = next((tag for tag in ENDS if line.startswith(tag + current)), None)
        if end:
            text = " ".join(reason).strip() if reason else ""
            cases.append((current, ENDS[end], text or "no reason given"))
            current, reason = None, None
        elif reason is not None:
            reason.append(line.strip())
    if current is not None:
        cases.append((current, "failed", "did not finish (crashed or timed out)"))
    return cases


def main():
    root = ET.parse(sys.argv[1]).getroot()
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    skips = {}  # reason -> case names
    failures = []
    for test in root.iter("testcase"):
        name = test.get("name")
        status = test.get("status")
        out = test.findtext("system-out") or ""
        skipped = test.find("skipped")
        cases = gtest_cases(out)
        if cases:
            for case, outcome, reason in cases:
                counts[outcome] += 1
                if outcome == "skipped":
                    skips.setdefault(reason, []).append(case)
                elif outcome == "failed":
                    failures.append(f"{case} ({name})" if case != name else case)
            if status == "fail" and not any(o == "failed" for _, o, _ in cases):
                counts["failed"] += 1
                failures.append(f"{name}: failed after its cases (exit status, or a crash at exit)")
        elif status == "run":
            counts["passed"] += 1
        elif status == "notrun" and skipped is not None and "SKIP" in skipped.get("message", ""):
            counts["skipped"] += 1
            skips.setdefault(skipped.get("message"), []).append(name)
        else:
            counts["failed"] += 1
            why = skipped.get("message") if skipped is not None else ""
            failures.append(f"{name}: not run{': ' + why if why else ''}" if status == "notrun"
                            else name)
    print(counts["passed"], counts["failed"], counts["skipped"])
    for reason, names in sorted(skips.items()):
        shown = ", ".join(names[:3]) + (f" and {len(names) - 3} more" if len(names) > 3 else "")
        print(f"skipped {len(names)}: {reason} ({shown})")
    for failure in failures[:15]:
        print(f"failed: {failure}")
    if len(failures) > 15:
        print(f"failed: and {len(failures) - 15} more")


if __name__ == "__main__":
    main()
