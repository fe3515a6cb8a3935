#!/usr/bin/python3
"""Benchmark of the batch export: zelvant-export on 200 generated drawings of 100 BOM rows
each into the example template, beside the peer script (bench/export/peer_export.py:
ezdxf + openpyxl, one process per drawing) run with the same parallelism by xargs -P N.
Both read the example configuration file.

usage: bench/batch/run_batch_bench.py [--build DIR] [--drawings N] [--rows N] [--jobs N ...]

Run from the repository (the example configuration names examples/Stueckliste.xltx).
Reports for each N the wall time, drawings per second and peak memory of one worker
(maximum resident set size of the largest process of the run: one cadhost, or one Python),
the throughput ratio ours / peer, and how our throughput scales from one worker on."""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import measure  # noqa: E402  (bench/measure.py)
SOURCE = HERE.parent.parent
CONFIG = "examples/zelvant.cfg"
PEER = HERE.parent / "export" / "peer_export.py"
MAKE_DRAWING = SOURCE / "tests" / "support" / "make_bom_drawing.py"


def make_drawings(folder, count, rows):
    """`count` drawings of `rows` BOM rows: one generated, the others copies under their
    own names (each run reads and writes every one of them)."""
    first = folder / "zeichnung-0001.dxf"
    subprocess.run(["/usr/bin/python3", str(MAKE_DRAWING), str(first), "--rows", str(rows)],
                   check=True)
    drawings = [first]
    for index in range(2, count + 1):
        copy = folder / ("zeichnung-%04d.dxf" % index)
        shutil.copyfile(first, copy)
        drawings.append(copy)
    return drawings


def ours(build, folder, output, jobs):
    shutil.rmtree(output, ignore_errors=True)
    report = output.parent / "report.json"
    command = [str(build / "bin/zelvant-export"), "--config", CONFIG, "-j", str(jobs),
               "-o", str(output), "--report", str(report), str(folder)]
    try:
        return measure.run(command, env=dict(os.environ), cwd=SOURCE)
    except SystemExit:
        # The drawings that failed, as the report tells them.
        for entry in json.load(open(report, encoding="utf-8")):
            if entry["status"] != "ok":
                print("%s: %s: %s" % (entry["drawing"], entry["status"], entry["message"]),
                      file=sys.stderr)
        raise


def peer(drawings, output, jobs, work):
    shutil.rmtree(output, ignore_errors=True)
    output.mkdir()
    listing = work / "peer-jobs.txt"
    with open(listing, "w") as out:
        for drawing in drawings:
            out.write("%s %s %s\n" % (drawing, CONFIG, output / (drawing.stem + ".xlsx")))
    command = ["xargs", "-a", str(listing), "-P", str(jobs), "-n", "3",
               "/usr/bin/python3", str(PEER)]
    return measure.run(command, cwd=SOURCE)


def check_outputs(output, count):
    written = list(output.glob("*.xlsx"))
    if len(written) != count:
        sys.exit("expected %d workbooks in %s, found %d" % (count, output, len(written)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--drawings", type=int, default=200)
    parser.add_argument("--rows", type=int, default=100)
    parser.add_argument("--jobs", type=int, nargs="*")
    args = parser.parse_args()
    build = (SOURCE / args.build).resolve()
    cores = len(os.sched_getaffinity(0))
    jobs_list = args.jobs or sorted({1, 2, 4, cores})

    with tempfile.TemporaryDirectory(prefix="zelvant-bench-batch-") as temp:
        work = pathlib.Path(temp)
        folder = work / "zeichnungen"
        folder.mkdir()
        drawings = make_drawings(folder, args.drawings, args.rows)
        print("batch export: %d drawings of %d BOM rows, %d cores" %
              (args.drawings, args.rows, cores))
        print("%4s  %22s  %22s  %7s  %8s" % ("N", "zelvant-export", "peer (xargs -P N)",
                                             "ratio", "scaling"))
        first = None
        for jobs in jobs_list:
            ours_wall, ours_peak = ours(build, folder, work / "ours", jobs)
            check_outputs(work / "ours", args.drawings)
            peer_wall, peer_peak = peer(drawings, work / "peer", jobs, work)
            check_outputs(work / "peer", args.drawings)
            ours_rate = args.drawings / ours_wall
            peer_rate = args.drawings / peer_wall
            if first is None:
                first = (jobs, ours_rate)
            scaling = ours_rate / first[1]
            print("%4d  %7.1f/s %5.1f MiB/w  %7.1f/s %5.1f MiB/w  %6.1fx  %6.2fx" %
                  (jobs, ours_rate, ours_peak / 1024, peer_rate, peer_peak / 1024,
                   ours_rate / peer_rate, scaling))
        print("rates in drawings per second; MiB/w: peak memory of one worker; ratio: our"
              " throughput / the peer's; scaling: our throughput / ours at N=%d" % first[0])


if __name__ == "__main__":
    main()
