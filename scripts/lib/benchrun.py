# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# Medians of alternated timed runs: benchrun.py RUNS NAME1 CMD1 NAME2 CMD2 ... (a command is a
# shell-quoted word list, run directly). Prints each median and the ratio of each pair.
import shlex
import statistics
import subprocess
import sys
import time


def main():
    runs = int(sys.argv[1])
    pairs = sys.argv[2:]
    if runs < 1 or len(pairs) < 2 or len(pairs) % 2:
        sys.exit("usage: benchrun.py RUNS NAME CMD [NAME CMD]...")
    names = pairs[0::2]
    commands = [shlex.split(c) for c in pairs[1::2]]
    times = [[] for _ in commands]
    for r in range(runs + 1):
        # The order turns each round, so neither side always runs on a cache the other warmed.
        order = list(range(len(commands)))
        if r % 2:
            order.reverse()
        for i in order:
            start = time.perf_counter_ns()
            subprocess.run(commands[i], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=False)
            elapsed = time.perf_counter_ns() - start
            if r > 0:
                times[i].append(elapsed / 1e6)
    medians = [statistics.median(t) for t in times]
    width = max(len(n) for n in names)
    print(f"runs: {runs} (alternated, medians)")
    for name, m in zip(names, medians):
        print(f"{name:<{width}}  {m:9.2f} ms")
    for i in range(len(names)):
        for j in range(i + 1, len(names)):
            print(f"ratio {names[i]} / {names[j]}: {medians[i] / medians[j]:.2f}")

main()
