#!/usr/bin/env python3
"""The cost of starting the program: wall time of `coilix --version` (which
loads and relocates everything the program needs, then prints one line) and
the dynamic loader's own statistics (LD_DEBUG=statistics): its start-up
cycles, relocations and shared objects loaded.

Given two programs (say a build of an older commit, copied aside), they take
turns run after run, so that a busy machine weighs on both alike; each
figure is the median of RUNS runs, with the ratio of the second to the first.

Usage: bench/start_cost.py [--runs N] PROGRAM [OTHER_PROGRAM]
"""

import argparse
import os
import re
import statistics
import subprocess
import time


def wall_ms(program):
    started = time.perf_counter()
    subprocess.run([program, "--version"], stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - started) * 1000


def loader_figures(program):
    env = dict(os.environ, LD_DEBUG="statistics")
    err = subprocess.run([program, "--version"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    cycles = int(re.search(r"total startup time in dynamic loader: (\d+)", err).group(1))
    relocations = int(re.search(r"final number of relocations: (\d+)", err).group(1))
    relative = int(re.search(r"number of relative relocations: (\d+)", err).group(1))
    files = subprocess.run([program, "--version"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True,
                           env=dict(os.environ, LD_DEBUG="files")).stderr
    objects = len(set(re.findall(r"file=(\S+) \[0\];  needed by", files)))
    return cycles, relocations + relative, objects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    walls = {program: [] for program in args.programs}
    loader = {program: [] for program in args.programs}
    for program in args.programs:
        wall_ms(program)  # the page cache warmed
    for _ in range(args.runs):
        for program in args.programs:
            walls[program].append(wall_ms(program))
            loader[program].append(loader_figures(program))
    rows = []
    for program in args.programs:
        cycles = statistics.median(c for c, _, _ in loader[program])
        rows.append((program, statistics.median(walls[program]), cycles,
                     loader[program][0][1], loader[program][0][2]))
    print(f"median of {args.runs} runs of --version")
    print("| program | wall ms | loader start-up cycles | relocations | shared objects |")
    print("|---|---|---|---|---|")
    for program, wall, cycles, relocations, objects in rows:
        print(f"| {program} | {wall:.2f} | {cycles:.0f} | {relocations} | {objects} |")
    if len(rows) == 2:
        (_, wall_a, cycles_a, _, _), (_, wall_b, cycles_b, _, _) = rows
        print(f"second / first: wall {wall_b / wall_a:.2f}, loader cycles {cycles_b / cycles_a:.2f}")


if __name__ == "__main__":
    main()
