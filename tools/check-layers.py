#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it, or screens/ and cli/ include each other.

Layers from the ground up: platform; banks; midi; app; ui; screens and cli; main.cpp.
Also run on tools/ (sxout may use platform, banks and midi only).
"""
import os
import re
import sys

# midi/ walks SysEx messages with the pure rules of banks/, never the other way round.
RANK = {"platform": 0, "banks": 1, "midi": 2, "app": 3, "ui": 4, "screens": 5, "cli": 5}
# Same-rank folders that must not include each other.
APART = {("screens", "cli"), ("cli", "screens")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# CLI11 only through its wrapper, which keeps its unused validators from being built at start.
CLI11_DIRECT = re.compile(r'^\s*#\s*include\s+<CLI/', re.M)


def check(root, folder_of, limit_rank=None):
    faults = []
    for dirpath, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            path = os.path.join(dirpath, name)
            own = folder_of(path)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if CLI11_DIRECT.search(text) and not path.endswith(os.path.join("platform", "cli11.h")):
                faults.append(f"{path}: includes CLI/CLI.hpp; include platform/cli11.h instead")
            for target in INCLUDE.findall(text):
                top = target.split("/")[0]
                if top not in RANK:
                    continue
                if own is None:
                    if limit_rank is not None and RANK[top] > limit_rank:
                        faults.append(f"{path}: includes {target}, above what it may use")
                    continue
                if RANK[top] > RANK[own]:
                    faults.append(f"{path}: {own}/ includes {target}, a layer above it")
                elif (own, top) in APART:
                    faults.append(f"{path}: {own}/ includes {target}; they must not include each other")
    return faults


def main():
    base = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(base, "src")

    def src_folder(path):
        rel = os.path.relpath(path, src).split(os.sep)
        if len(rel) == 1:
            return None  # main.cpp: may include everything
        if rel[0] not in RANK:
            return "unknown:" + rel[0]
        return rel[0]

    faults = []
    for entry in os.listdir(src):
        if os.path.isdir(os.path.join(src, entry)) and entry not in RANK:
            faults.append(f"src/{entry}: a folder outside the layers")
    faults += check(src, src_folder)
    faults += check(os.path.join(base, "tools"), lambda p: None, limit_rank=RANK["midi"])
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layer check: {len(faults)} breach(es)", file=sys.stderr)
        return 1
    print("layer check: no folder includes one above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
