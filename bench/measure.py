"""What the benchmark scripts measure of a program run: its wall time and its peak memory
(maximum resident set size, as the kernel counts it for the child)."""

import os
import subprocess
import sys
import time


def run(command, env=None, cwd=None):
    """Runs `command`; returns (wall seconds, peak resident KiB). A failed run ends the
    benchmark with the command and what it wrote to stderr."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=env, cwd=cwd)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    stderr = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), stderr))
    return wall, usage.ru_maxrss
