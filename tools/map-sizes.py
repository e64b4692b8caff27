#!/usr/bin/env python3
"""What a program is made of, by its GNU ld link map (-Wl,-Map=FILE): the bytes each part puts
in the output sections that are loaded. Usage: python3 tools/map-sizes.py FILE [--objects N]"""
import collections
import re
import sys

# A part: our libraries by name, the toolchain's by library, the rest (linker stubs) by file.
PARTS = [
    (r"libtamarvell_(\w+)\.a", "tamarvell {}"),
    (r"CMakeFiles/tamarvell_(\w+)\.dir/", "tamarvell {}"),
    (r"CMakeFiles/Tamarvell\.dir/", "tamarvell main"),
    (r"libstdc\+\+\.a", "libstdc++"),
    (r"libgcc(_eh)?\.a", "libgcc"),
    (r"lib(win)?pthread\.a", "winpthread"),
    (r"libmingw\w*\.a|crt\w*\.o|libmoldname\.a", "mingw CRT"),
    (r"lib(\w+)\.a", "lib{}"),
    (r"dll stuff", "relocations"),
]
LOADED = {".text", ".data", ".rdata", ".eh_frame", ".eh_fram", ".idata", ".CRT", ".tls",
          ".rsrc", ".reloc", ".pdata", ".xdata"}


def part_of(origin):
    for pattern, name in PARTS:
        match = re.search(pattern, origin)
        if match:
            return name.format(*match.groups()) if match.groups() else name
    return origin


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    top = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--objects" else 0
    parts = collections.Counter()
    objects = collections.Counter()
    sections = collections.Counter()
    output = None
    pending = False
    in_map = False
    with open(sys.argv[1], encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            out = re.match(r"^(\.\w+)\s", line) or re.match(r"^(\.\w+)$", line)
            if out:
                output = out.group(1)
                continue
            if output not in LOADED:
                continue
            inp = re.match(r"^ (\S+)\s*$", line)
            if inp:
                pending = True
                continue
            row = re.match(r"^ (?:\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if row and (pending or not line.startswith("  ")):
                size = int(row.group(1), 16)
                origin = row.group(2).strip()
                parts[part_of(origin)] += size
                objects[origin] += size
                sections[output] += size
            pending = False
    total = sum(parts.values())
    for name, size in parts.most_common():
        print(f"{size:>9,}  {100 * size / total:5.1f}%  {name}")
    print(f"{total:>9,}  in all, by section: " +
          ", ".join(f"{s} {n:,}" for s, n in sections.most_common()))
    for origin, size in objects.most_common(top):
        print(f"{size:>9,}  {origin}")


main()
