#!/usr/bin/python3
"""Benchmark of the spreadsheet server: sheet-bench against openpyxl (same template, same
work) and libxlsxwriter (same cells into a new file, by default and in its constant_memory
mode), for 1,000, 10,000 and 100,000 lines; each figure the least of three runs.

usage: bench/sheet/run_sheet_bench.py [--build DIR] [--template FILE] [--rows N ...]

Without --template, LibreOffice converts one of its own spreadsheet templates
(black_white.ots) into an .xltx first. Reports wall time and peak memory (maximum
resident set size) of each run and the ratios peer / sheet-bench."""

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
LO_TEMPLATE = "/usr/lib/libreoffice/share/template/common/wizard/styles/black_white.ots"


def convert_template(folder):
    profile = pathlib.Path(folder) / "profile"
    subprocess.run(["libreoffice", "-env:UserInstallation=file://%s" % profile, "--headless",
                    "--convert-to", "xltx:Calc MS Excel 2007 XML Template", LO_TEMPLATE,
                    "--outdir", folder], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return str(pathlib.Path(folder) / "black_white.xltx")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(SOURCE / "build"))
    parser.add_argument("--template")
    parser.add_argument("--rows", type=int, nargs="+", default=[1000, 10000, 100000])
    args = parser.parse_args()
    bench = pathlib.Path(args.build) / "bin" / "sheet-bench"
    writer = pathlib.Path(args.build) / "bin" / "sheet-bench-xlsxwriter"
    with tempfile.TemporaryDirectory() as folder:
        template = args.template or convert_template(folder)
        print("template: %s (%d bytes)" % (args.template or LO_TEMPLATE + " as .xltx",
                                           os.path.getsize(template)))
        header = "%8s  %-14s %9s %10s %12s %11s" % ("lines", "program", "wall s", "peak MiB",
                                                     "time ratio", "mem ratio")
        print(header)
        print("-" * len(header))
        for rows in args.rows:
            out = lambda name: os.path.join(folder, "%s-%d.xlsx" % (name, rows))
            ours = measure.best([str(bench), template, out("sheet"), str(rows)])
            peers = {
                "openpyxl": measure.best(["/usr/bin/python3", str(HERE / "openpyxl_peer.py"),
                                           template, out("openpyxl"), str(rows)]),
                "libxlsxwriter": measure.best([str(writer), out("xlsxwriter"), str(rows)]),
                "constant_mem": measure.best([str(writer), out("xlsxwriter-cm"), str(rows),
                                              "constant_memory"]),
            }
            print("%8d  %-14s %9.3f %10.1f %12s %11s" % (rows, "sheet-bench", ours[0],
                                                        ours[1] / 1024, "1.00", "1.00"))
            for name, (wall, peak) in peers.items():
                print("%8d  %-14s %9.3f %10.1f %12.2f %11.2f" % (
                    rows, name, wall, peak / 1024, wall / ours[0], peak / ours[1]))
    print("ratio = peer / sheet-bench: above 1 means sheet-bench is faster or smaller")


if __name__ == "__main__":
    main()
