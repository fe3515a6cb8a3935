"""What the benchmark scripts measure of a program run: its wall time and its peak memory
(maximum resident set size, as /usr/bin/time -v reports it for the program)."""

import os
import re
import subprocess
import sys
import tempfile
import time

RUNS = 3  # each figure is the least of this many runs


def run(command, env=None, cwd=None):
    """Runs `command` under /usr/bin/time -v; returns (wall seconds, peak resident KiB). A
    failed run ends the benchmark with the command and what it wrote to stderr."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.monotonic()
        process = subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + list(command),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                 cwd=cwd)
        wall = time.monotonic() - start
        if process.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(map(str, command)),
                                         process.stderr.decode(errors="replace")))
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report.read())
    return wall, int(found.group(1)) if found else 0


def best(command, env=None, cwd=None, runs=RUNS, before=None):
    """The least wall time and the least peak memory of `runs` runs of `command`; `before`,
    when given, is called ahead of each run (not timed)."""
    walls, peaks = [], []
    for _ in range(runs):
        if before is not None:
            before()
        wall, peak = run(command, env=env, cwd=cwd)
        walls.append(wall)
        peaks.append(peak)
    return min(walls), min(peaks)
