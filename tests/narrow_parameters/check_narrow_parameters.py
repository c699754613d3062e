#!/usr/bin/env python3
"""Fails when a function under src/ takes the whole Game but is not one of
the loops that run the program.

Those loops (the main menu, a round, the end of a round, the program itself)
hand each rule the records it uses: the machine, the settings, the board, the
round, the high-score table. A rule that took the whole Game again would hide
what it reads and writes, and could no longer be tested on its records alone.

Usage: check_narrow_parameters.py SRC_DIR
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from source_check import run, source_files  # noqa: E402

ORCHESTRATORS = {"run_program", "run_main_menu", "play_round", "end_round"}
# A function whose parameter list holds a Game taken by (const) reference or pointer.
TAKES_GAME = re.compile(r"\b(\w+)\s*\(([^()]*\bGame\s*[&*][^()]*)\)")


def check(src):
    problems = []
    for path in source_files(src):
        text = path.read_text(encoding="utf-8", errors="replace")
        # Over the whole text: a parameter list may run over several lines.
        for match in TAKES_GAME.finditer(text):
            name = match.group(1)
            if name in ORCHESTRATORS or name == "Game":  # Game's own (deleted) copy
                continue
            number = text.count("\n", 0, match.start()) + 1
            problems.append(f"{path.relative_to(src)}:{number}: {name} takes the whole Game")
    return problems


if __name__ == "__main__":
    sys.exit(run(sys.argv, __doc__.strip().splitlines()[-1], check,
                 lambda count: f"{count} function(s) take the whole Game; "
                               "give them the records they use"))
