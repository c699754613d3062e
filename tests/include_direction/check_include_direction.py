#!/usr/bin/env python3
"""Fails when a file under src/ includes a header from a folder above its own.

The folders form one stack, and every include points down it (or stays in
its own folder). A rule that reached up into the shell, or a screen routine
that reached up into the state, would tie the lower floor to the upper one:
the lower floor could no longer be built, tested or reused on its own.

Usage: check_include_direction.py SRC_DIR
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from source_check import run, source_files  # noqa: E402

# Top to bottom: the entry points, the five floors of the game, the platform.
STACK = ["app", "shell", "round", "scores", "state", "screen", "platform"]
TOP = "(src)"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(folder):
    if folder == TOP:
        return -1
    return STACK.index(folder) if folder in STACK else None


def check(src):
    problems = []
    for path in source_files(src):
        relative = path.relative_to(src)
        folder = relative.parts[0] if len(relative.parts) > 1 else TOP
        own = floor_of(folder)
        if own is None:
            problems.append(f"{relative}: folder '{folder}' has no place in the stack {STACK}")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                problems.append(f"{relative}:{number}: include \"{target}\" names no folder")
                continue
            target_floor = floor_of(target.split("/", 1)[0])
            if target_floor is None:
                problems.append(f"{relative}:{number}: include \"{target}\" is from no known folder")
            elif target_floor < own:
                problems.append(f"{relative}:{number}: include \"{target}\" points up from "
                                f"'{folder}' to '{target.split('/', 1)[0]}'")
    return problems


if __name__ == "__main__":
    sys.exit(run(sys.argv, __doc__.strip().splitlines()[-1], check,
                 lambda count: f"{count} include(s) against the stack {' > '.join(STACK)}"))
