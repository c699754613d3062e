"""What the checks of the source tree share: the walk over its C++ files, and
how a check is run from the command line and reports what it found."""

import pathlib
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def source_files(src):
    """The C++ files under src, in an order that does not change run to run."""
    return [path for path in sorted(src.rglob("*"))
            if path.suffix in SOURCE_SUFFIXES and path.is_file()]


def run(argv, usage, check, summary):
    """Runs check(src) on the folder argv names and prints its problems, one a
    line, then summary(count). Exit status: 0 none, 1 some, 2 a bad call."""
    if len(argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    src = pathlib.Path(argv[1])
    if not src.is_dir():
        print(f"{src}: not a folder", file=sys.stderr)
        return 2
    problems = check(src)
    for problem in problems:
        print(problem)
    if problems:
        print(summary(len(problems)))
        return 1
    return 0
