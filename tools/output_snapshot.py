#!/usr/bin/env python3
"""Runs a wide set of key scripts through the headless runner and keeps every
output: screens, tone logs, clx.dat, standard output, standard error and exit
status, one folder a script.

A change that must not alter what the program does (a move, a split, a shared
unit in place of two copies) is checked by taking a snapshot before it and
after it and comparing the two folders byte for byte:

    tools/output_snapshot.py build/clang/coilix /tmp/before
    ... the change, rebuilt ...
    tools/output_snapshot.py build/clang/coilix /tmp/after
    diff -r /tmp/before /tmp/after

The scripts are the browser suite's hand-written ones, a few written here for
what those miss (both control modes, the help screen, a closed recording, an
epoch line, bad input), and many random ones from fixed seeds: random keys
wander through the menus, the help screen, rounds on every level and name
entry far more widely than hand-written scripts do.

Usage: output_snapshot.py COILIX OUT_DIR [RANDOM_COUNT]
"""

import pathlib
import random
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]

# What a player presses, weighted so that rounds happen and last.
STEERING = ["up", "down", "left", "right"]
KEYPAD = ["kp8", "kp2", "kp4", "kp6", "kp1", "kp2"]
MENU = ["p", "space", "enter", "l", "L", "s", "k", "h", "H", "1", "2", "3", "4", "p", "p"]
NAME = ["A", "b", "Z", "x", "backspace", "enter", "?", "f1", "scan:0:0"]

HAND_WRITTEN = {
    # Control mode 2 from the help screen, then a round steered by turns.
    "mode2.keys": "0 k\n2000 2\n4000 p\n5000 kp1\n6000 kp1\n9000 kp2\n15000 kp2\n"
                  "20000 kp1\n40000 esc\n60000 enter\n70000 q\n",
    # The help screen left with an extended key, then mode 4 chosen.
    "help.keys": "0 k\n1000 f1\n3000 K\n4000 4\n6000 h\n9000 space\n10000 esc\n",
    "epoch.keys": "# epoch 1234567\n0 l\n10 l\n20 p\n3000 up\n9000 left\n90000 esc\n"
                  "100000 N\n100100 enter\n120000 Q\n",
    "closed.keys": "# epoch 99\n0 p\n5000 down\n8000 right\n# closed 12345\n",
    "bad_line.keys": "0 p\n10 notakey\n",
    "backwards.keys": "100 p\n50 esc\n",
}


def random_script(seed):
    rng = random.Random(seed)
    lines = [f"# epoch {rng.randrange(0, 2**32)}"]
    ms = 0
    end_ms = rng.choice([60_000, 300_000, 900_000])
    while ms < end_ms:
        ms += rng.choice([0, 1, 5, 55, 200, 700, 1500, 4000, 15000])
        roll = rng.random()
        if roll < 0.55:
            key = rng.choice(STEERING)
        elif roll < 0.65:
            key = rng.choice(KEYPAD)
        elif roll < 0.9:
            key = rng.choice(MENU)
        elif roll < 0.99:
            key = rng.choice(NAME)
        else:
            key = "esc"
        lines.append(f"{ms} {key}")
    lines.append(f"{ms + 20000} q")
    return "\n".join(lines) + "\n", end_ms + 30_000


def run(coilix, script, folder, max_ms, shots):
    folder.mkdir(parents=True)
    (folder / "script.keys").write_text(script)
    command = [coilix, "--headless", "--script", "script.keys", "--tones", "tones.txt",
               "--end-shot", "end.png", "--max-ms", str(max_ms)]
    for shot_ms in shots:
        command += ["--shot", f"{shot_ms}:shot_{shot_ms}.raw"]
    result = subprocess.run(command, cwd=folder, capture_output=True, timeout=300)
    (folder / "stdout").write_bytes(result.stdout)
    (folder / "stderr").write_bytes(result.stderr)
    (folder / "status").write_text(f"{result.returncode}\n")
    (folder / "script.keys").unlink()


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    coilix = str(pathlib.Path(argv[1]).resolve())
    out = pathlib.Path(argv[2])
    random_count = int(argv[3]) if len(argv) == 4 else 60
    if out.exists():
        shutil.rmtree(out)
    count = 0
    for path in sorted((ROOT / "tests/web/scripts").glob("*.keys")):
        run(coilix, path.read_text(), out / path.stem, 700_000, [1000, 30_000, 609_000])
        count += 1
    for name, text in HAND_WRITTEN.items():
        run(coilix, text, out / pathlib.Path(name).stem, 200_000, [500, 5000, 50_000])
        count += 1
    for seed in range(random_count):
        text, max_ms = random_script(seed)
        run(coilix, text, out / f"random_{seed:03}", max_ms, [7_000, max_ms // 2])
        count += 1
    files = sum(1 for path in out.rglob("*") if path.is_file())
    print(f"{count} scripts, {files} files in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
