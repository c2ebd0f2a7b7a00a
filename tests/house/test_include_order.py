#!/usr/bin/env python3
"""The libraries and programs include each other in one downward order.

A module is a header and its source file together (tal/tal.h with
tal/tal.cpp); module A uses module B when A's header or source includes B's
header. The check fails on any circle of uses, on platform/ using tal/, and
on tal/ using platform/ anywhere but in the prime table, the output channels
and the conversions' screen warning.
"""

import os
import re
import sys
from pathlib import Path

FOLDERS = ("tal", "platform", "formats", "seqgrow", "seqpack", "seqcheck", "seqplot", "seqextend")
TAL_MODULES_ON_PLATFORM = {"tal/prime_table", "tal/channels", "tal/conversions"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.(?:h|hpp)"', re.MULTILINE)


def module_uses(root):
    """Every module of the tree and the modules it uses."""
    uses = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            module = f"{folder}/{path.stem}"
            used = uses.setdefault(module, set())
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target != module and target.split("/")[0] in FOLDERS:
                    used.add(target)
    return uses


def circles(uses):
    """The strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(start):
        # Iterative, so that a long chain of uses cannot exhaust the stack.
        work = [(start, iter(sorted(uses.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            module, targets = work[-1]
            for target in targets:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(uses.get(target, ())))))
                    break
                if target in on_stack:
                    low[module] = min(low[module], index[target])
            else:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[module])
                if low[module] == index[module]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == module:
                            break
                    if len(group) > 1:
                        found.append(sorted(group))

    for module in sorted(uses):
        if module not in index:
            visit(module)
    return found


def layer_faults(uses):
    """Uses that cross the layers the wrong way."""
    faults = []
    for module, used in sorted(uses.items()):
        for target in sorted(used):
            if module.startswith("platform/") and target.startswith("tal/"):
                faults.append(f"{module} uses {target}: the OS layer uses nothing of the number library")
            if (module.startswith("tal/") and target.startswith("platform/")
                    and module not in TAL_MODULES_ON_PLATFORM):
                faults.append(f"{module} uses {target}: the arithmetic uses nothing of the OS layer")
    return faults


def check(uses):
    faults = layer_faults(uses)
    for group in circles(uses):
        inside = set(group)
        steps = [f"{m} -> {', '.join(sorted(uses[m] & inside))}" for m in group]
        faults.append("a circle of uses: " + "; ".join(steps))
    return faults


def self_test():
    """The check itself finds what it is for."""
    sample = {
        "platform/a": {"platform/b"},
        "platform/b": {"platform/c"},
        "platform/c": {"platform/a", "tal/tal"},
        "tal/tal": {"platform/d"},
        "tal/channels": {"platform/d"},
        "platform/d": set(),
        "formats/x": {"formats/y"},
        "formats/y": set(),
    }
    faults = check(sample)
    assert any("circle" in f and "platform/a" in f and "platform/c" in f for f in faults), faults
    assert any(f.startswith("platform/c uses tal/tal") for f in faults), faults
    assert any(f.startswith("tal/tal uses platform/d") for f in faults), faults
    assert not any("tal/channels" in f or "formats/" in f for f in faults), faults


def main():
    self_test()
    root = Path(os.environ.get("SEQTOOLS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
    uses = module_uses(root)
    if len(uses) < len(FOLDERS):
        print(f"no sources found under {root}")
        return 1
    faults = check(uses)
    for fault in faults:
        print(fault)
    print(f"{len(uses)} modules, {sum(map(len, uses.values()))} uses, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
