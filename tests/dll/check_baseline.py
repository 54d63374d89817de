#!/usr/bin/env python3
"""Checks that the DLL's scalar code uses no MMX, SSE or other post-i486 instruction.

Usage: check_baseline.py OBJDUMP DLL

Disassembles the DLL and looks at every function whose name does not end in
Mmx or Sse2 (the vector variants, and their helpers named likewise): none of
them may touch an MMX or XMM register, run EMMS, or use the conditional moves
and flag-setting x87 compares that came after the i486, so the library loads
and runs its defaults on a processor with none of them.
"""
import re
import subprocess
import sys

VECTOR = re.compile(r"(Mmx|Sse2)(@\d+)?$|Mmx[A-Z_]|Sse2[A-Z_]")
FORBIDDEN = re.compile(r"%x?mm\d|\bemms\b|\bfemms\b|\bcmov\w*|\bfu?comip?\b|\bfcmov\w*")


def main():
    objdump, dll = sys.argv[1:3]
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], check=True,
                             capture_output=True, text=True).stdout
    function, bad, seen = None, [], 0
    for line in listing.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            function = header.group(1).lstrip("_")
            seen += 1
            continue
        if function and not VECTOR.search(function) and FORBIDDEN.search(line):
            bad.append(f"{function}: {line.strip()}")
    if seen == 0:
        print("no functions found: is the DLL stripped?")
        return 1
    for b in bad:
        print(b)
    print(f"{seen} functions checked, {len(bad)} vector or post-i486 instructions outside vector variants")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
