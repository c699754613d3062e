#!/usr/bin/env python3
"""Replays the stored ranked recordings with this build and compares the
clx.dat each leaves with the one stored beside it. The scores service judges
a recording only by a build of the rules version it was played under, so the
same keys and epoch must still end in the same table; when they do not, the
game's outcome changed and the rules version must go up."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

# As long as the service lets a ranked game last.
MAX_GAME_MS = 3 * 3600 * 1000


def entries(clx_dat):
    """The written entries, one line each, for a readable difference."""
    lines = []
    for index in range(len(clx_dat) // 26):
        entry = clx_dat[index * 26:(index + 1) * 26]
        if any(entry):
            name = entry[2:22].split(b"\0")[0].decode("ascii", "replace")
            score = struct.unpack("<i", entry[22:26])[0]
            lines.append(f"level {index // 10 + 1} place {index % 10}: {name} {score}")
    return lines


def replay(coilix, recording_path):
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run([coilix, "--headless", "--script", os.path.abspath(recording_path),
                               "--max-ms", str(MAX_GAME_MS)],
                              cwd=folder, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            return None, f"the replay failed ({done.returncode}): {done.stderr.strip()}"
        path = os.path.join(folder, "clx.dat")
        if not os.path.exists(path):
            return None, "the replay wrote no clx.dat"
        with open(path, "rb") as written:
            return written.read(), None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--coilix", required=True)
    parser.add_argument("--recordings", required=True)
    args = parser.parse_args()
    args.coilix = os.path.abspath(args.coilix)
    rules = subprocess.run([args.coilix, "--rules-version"], capture_output=True, text=True,
                           check=True).stdout.strip()
    names = sorted(name[:-4] for name in os.listdir(args.recordings) if name.endswith(".txt"))
    if not names:
        print(f"no recordings in {args.recordings}")
        return 1
    changed = []
    for name in names:
        base = os.path.join(args.recordings, name)
        with open(base + ".clx.dat", "rb") as stored:
            expected = stored.read()
        got, problem = replay(args.coilix, base + ".txt")
        if problem is None and got == expected:
            print(f"ok: {name}.txt leaves its stored table")
            continue
        changed.append(name)
        print(f"FAIL: {name}.txt: " + (problem or "another table"))
        if got is not None:
            print("  stored:   " + "; ".join(entries(expected)))
            print("  replayed: " + "; ".join(entries(got)))
    if changed:
        print(f"The game's outcome changed under rules version {rules}: the same keys and epoch "
              "no longer leave the same high-score table. Raise RULES_VERSION in "
              "src/shell/rules_version.h and store new recordings and tables here (or undo the "
              "change).")
        return 1
    print(f"all {len(names)} recordings leave their tables under rules version {rules}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
