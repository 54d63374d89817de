#!/usr/bin/env python3
"""Checks that no function is shared between objects of different instruction sets.

Usage: check_isa_copies.py NM OBJECTS

OBJECTS is the library's object files as one ;-separated list. An inline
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

KIND = re.compile(r"_(mmx|sse2|avx2|clmul|adx|vclmul|avx512|ifma)\.c(pp)?\.(o|obj)$")


def kind_of(path):
    match = KIND.search(path)
    return match.group(1) if match else "scalar"


def main():
    nm, objects = sys.argv[1], [o for arg in sys.argv[2:] for o in arg.split(";") if o]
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
                kinds[fields[2]].add((kind_of(path), path))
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
