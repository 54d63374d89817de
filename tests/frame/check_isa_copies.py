#!/usr/bin/env python3
"""Checks that no function is shared between objects of different instruction sets.

Usage: check_isa_copies.py NM KINDS OBJECTS

KINDS is the vector variant kinds of frame/variants.inc, lower-case, as one
;-separated list: a file of kind k ends in _k.cpp or _k.c. OBJECTS is the
library's object files as one ;-separated list. An inline
function of a header that a vector file and a scalar file both include is
emitted out of line (weak) in each object that does not inline it, compiled
with that object's instruction set; the linker keeps one copy for every
caller. If it keeps the vector file's, the scalar routines run vector code
on processors without it. So a weak symbol defined in an object built with a
vector instruction set must be defined in no object of another set.
"""
import collections
import re
import subprocess
import sys

def kind_pattern(kinds):
    return re.compile(r"_(" + "|".join(map(re.escape, kinds)) + r")\.c(pp)?\.(o|obj)$")


def kind_of(pattern, path):
    match = pattern.search(path)
    return match.group(1) if match else "scalar"


def main():
    nm = sys.argv[1]
    pattern = kind_pattern([k for k in sys.argv[2].split(";") if k])
    objects = [o for arg in sys.argv[3:] for o in arg.split(";") if o]
    if not objects:
        print("no objects given")
        return 1
    kinds = collections.defaultdict(set)  # weak symbol -> {(kind, object)}
    for path in objects:
        listing = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True,
                                 text=True).stdout
        for line in listing.splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[1] in ("W", "V", "u"):
                kinds[fields[2]].add((kind_of(pattern, path), path))
    bad = []
    for symbol, where in sorted(kinds.items()):
        sets = {kind for kind, _ in where}
        if len(sets) > 1 and sets != {"scalar"}:
            bad.append(f"{symbol}: " + ", ".join(sorted(p for _, p in where)))
    for b in bad:
        print(b)
    print(f"{len(objects)} objects checked, {len(bad)} functions shared across instruction sets")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
