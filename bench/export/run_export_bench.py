#!/usr/bin/python3
"""Benchmark of the whole export: cadhost runs the export wizard through a journal (REX,
Next, Next, Finish, after an untimed run that imported the example configuration) on
generated drawings of 1,000, 10,000 and 100,000 BOM rows into the example template, beside
peer_export.py doing the same job with ezdxf and openpyxl (it reads the configuration file
itself). Both times include the start of the program and the loading of the drawing.

usage: bench/export/run_export_bench.py [--build DIR] [--rows N ...] [--runs N]

Run from the repository (the example configuration names examples/Stueckliste.xltx). Each
figure is the least of --runs runs (3). cadhost runs twice over:
- "own work": the preloaded pause meter makes the sleeps return at once, so the run is the
  export's own work;
- with the pauses made: the meter reads the export module's own totals of the 2 ms pause
  after every line (each pause timed whole, its sleep and its wait on the clock; a build
  without them: the time inside the process's sleep calls); "outside" is the run without
  that time, and "per pause" the pause's mean length.
Reports wall time and peak memory (maximum resident set size); ratios are peer / cadhost."""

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
SOURCES = set()  # where the meter took the pauses' figures from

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


def host_command(build, config_dir, journal, drawing):
    return [str(build / "bin/cadhost"), "--headless", "--config-dir", str(config_dir),
            "--load", str(build / "lib/zelvant.so"), "--script", str(journal), str(drawing)]


def ours(build, drawing, target, folder, runs, skip_pauses):
    config_dir = pathlib.Path(folder) / ("config-" + pathlib.Path(target).stem)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", str(build / "xdg-runtime"))
    setup = pathlib.Path(folder) / "configure.journal"
    setup.write_text(CONFIGURE.format(config=CONFIG))
    measure.run(host_command(build, config_dir, setup, drawing), env=env, cwd=SOURCE)

    journal = pathlib.Path(folder) / "export.journal"
    journal.write_text(JOURNAL.format(target=target))
    pauses = pathlib.Path(folder) / "pauses.txt"
    env.update(LD_PRELOAD=str(build / "lib/pause_meter.so"), PAUSE_METER_FILE=str(pauses),
               PAUSE_METER_SKIP="1" if skip_pauses else "0")
    best = None
    for _ in range(runs):
        pathlib.Path(target).unlink(missing_ok=True)  # an existing file would be asked about
        pauses.write_text("0 0")
        wall, memory = measure.run(host_command(build, config_dir, journal, drawing), env=env,
                                   cwd=SOURCE)
        if not pathlib.Path(target).exists():
            sys.exit("cadhost wrote no workbook")
        fields = pauses.read_text().split()
        paused = int(fields[0]) / 1e9
        count = int(fields[1]) if len(fields) > 1 else 0
        if len(fields) > 2:
            SOURCES.add(fields[2])
        outside = wall - (0 if skip_pauses else paused)
        per_pause = paused / count if count else 0.0
        if best is None or outside < best[3]:
            best = (wall, memory, paused, outside, per_pause if best is None else best[4])
        # Each figure is the least of the runs, the mean pause too.
        best = best[:4] + (min(best[4], per_pause),)
    return best


def peer(drawing, target, runs):
    return measure.best(["/usr/bin/python3", str(HERE / "peer_export.py"), str(drawing), CONFIG,
                         str(target)], cwd=SOURCE, runs=runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(SOURCE / "build"))
    parser.add_argument("--rows", type=int, nargs="*", default=[1000, 10000, 100000])
    parser.add_argument("--runs", type=int, default=measure.RUNS)
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()

    print("export of a generated drawing into %s (journal in cadhost vs ezdxf + openpyxl), "
          "least of %d runs" % (TEMPLATE, args.runs))
    print("%7s  %9s %9s  %9s %9s %9s %9s  %9s %9s  %7s %7s %7s" % (
        "rows", "own s", "own MiB", "paused s", "pauses s", "outside s", "per pause",
        "peer s", "peer MiB", "own", "outside", "memory"))
    with tempfile.TemporaryDirectory() as folder:
        for rows in args.rows:
            drawing = pathlib.Path(folder) / ("bom%d.dxf" % rows)
            subprocess.run(["/usr/bin/python3", str(SOURCE / "tests/support/make_bom_drawing.py"),
                            str(drawing), "--rows", str(rows)], check=True)
            target = pathlib.Path(folder) / ("ours%d.xlsx" % rows)
            own, own_memory, _, _, _ = ours(build, drawing, target, folder, args.runs, True)
            wall, _, paused, outside, per_pause = ours(build, drawing, target, folder, args.runs,
                                                       False)
            peer_wall, peer_memory = peer(drawing, pathlib.Path(folder) / ("peer%d.xlsx" % rows),
                                          args.runs)
            print("%7d  %9.3f %9.1f  %9.3f %9.3f %9.3f %6.3f ms  %9.3f %9.1f  %6.1fx %6.1fx %6.2fx" % (
                rows, own, own_memory / 1024, wall, paused, outside, per_pause * 1000,
                peer_wall, peer_memory / 1024, peer_wall / own, peer_wall / outside,
                peer_memory / own_memory))
    print("ratios: peer / ours (own: the export's own work, the sleeps returning at once; "
          "outside: the run with its pauses, less their time)")
    print("pauses timed by: %s" % ", ".join(sorted(SOURCES)))


if __name__ == "__main__":
    main()
