#!/usr/bin/python3
"""Benchmark of the whole export: cadhost runs the export wizard through a journal (REX,
Next, Next, Finish, after an untimed run that imported the example configuration) on
generated drawings of 1,000 and 10,000 BOM rows into the example template, beside
peer_export.py doing the same job with ezdxf and openpyxl (it reads the configuration file
itself). Both times include the start of the program and the loading of the drawing.

usage: bench/export/run_export_bench.py [--build DIR] [--rows N ...]

Run from the repository (the example configuration names examples/Stueckliste.xltx). Reports
wall time and peak memory (maximum resident set size) of each run; for cadhost also the time
spent in the export's 2 ms pause after every line, measured inside the process by the
preloaded pause meter, and the time outside the pauses; the ratios are peer / cadhost."""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import measure  # noqa: E402  (bench/measure.py)
SOURCE = HERE.parent.parent
CONFIG = "examples/zelvant.cfg"
TEMPLATE = "examples/Stueckliste.xltx"

# Set-up, not timed: the configuration dialog imports the example configuration into the
# store (every value is written durably, which takes a few tenths of a second).
CONFIGURE = """REXKONFIG
@menu 32769
@file {config}
@button ok
QUIT
"""

JOURNAL = """REX
@set 203 {target}
@check 205 on
@button next
@button next
@button finish
QUIT
"""


def run(command, env=None):
    """Runs `command` in the repository; returns (wall seconds, peak resident KiB)."""
    return measure.run(command, env=env, cwd=SOURCE)


def host(build, config_dir, journal, drawing, env):
    return run([str(build / "bin/cadhost"), "--headless", "--config-dir", str(config_dir),
                "--load", str(build / "lib/zelvant.so"), "--script", str(journal), str(drawing)], env)


def ours(build, drawing, target, folder):
    config_dir = pathlib.Path(folder) / ("config-" + pathlib.Path(target).stem)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", str(build / "xdg-runtime"))
    setup = pathlib.Path(folder) / "configure.journal"
    setup.write_text(CONFIGURE.format(config=CONFIG))
    host(build, config_dir, setup, drawing, env)

    journal = pathlib.Path(folder) / "export.journal"
    journal.write_text(JOURNAL.format(target=target))
    pauses = pathlib.Path(folder) / "pauses.txt"
    env.update(LD_PRELOAD=str(build / "lib/pause_meter.so"), PAUSE_METER_FILE=str(pauses))
    wall, memory = host(build, config_dir, journal, drawing, env)
    if not pathlib.Path(target).exists():
        sys.exit("cadhost wrote no workbook")
    return wall, memory, int(pauses.read_text()) / 1e9


def peer(drawing, target):
    wall, memory = run(["/usr/bin/python3", str(HERE / "peer_export.py"), str(drawing), CONFIG,
                        str(target)])
    return wall, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(SOURCE / "build"))
    parser.add_argument("--rows", type=int, nargs="*", default=[1000, 10000])
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()

    print("export of a generated drawing into %s (journal in cadhost vs ezdxf + openpyxl)" % TEMPLATE)
    print("%7s  %9s %9s %9s %9s  %9s %9s  %7s %7s %7s" % (
        "rows", "ours s", "pauses s", "outside s", "ours MiB", "peer s", "peer MiB",
        "time", "outside", "memory"))
    with tempfile.TemporaryDirectory() as folder:
        for rows in args.rows:
            drawing = pathlib.Path(folder) / ("bom%d.dxf" % rows)
            subprocess.run(["/usr/bin/python3", str(SOURCE / "tests/support/make_bom_drawing.py"),
                            str(drawing), "--rows", str(rows)], check=True)
            wall, memory, paused = ours(build, drawing, pathlib.Path(folder) / ("ours%d.xlsx" % rows),
                                        folder)
            peer_wall, peer_memory = peer(drawing, pathlib.Path(folder) / ("peer%d.xlsx" % rows))
            outside = wall - paused
            print("%7d  %9.3f %9.3f %9.3f %9.1f  %9.3f %9.1f  %6.1fx %6.1fx %6.2fx" % (
                rows, wall, paused, outside, memory / 1024, peer_wall, peer_memory / 1024,
                peer_wall / wall, peer_wall / outside, peer_memory / memory))
    print("ratios: peer / ours (time: whole run; outside: ours without the line pauses)")


if __name__ == "__main__":
    main()
