#!/usr/bin/python3
"""Peak memory of the host with the large benchmark drawing of bench/dxf (~200,000 entities):
the window host (main window and drawing view, offscreen) beside the headless host, each
opening the drawing and quitting through a journal, and the view benchmark (view_bench) as a
third process; each figure the least of three runs, as /usr/bin/time -v reports it.

usage: bench/cadhost/run_host_memory.py [--build DIR] [--drawing FILE]"""

import argparse
import os
import pathlib
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import measure  # noqa: E402  (bench/measure.py)
SOURCE = HERE.parent.parent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(SOURCE / "build"))
    parser.add_argument("--drawing")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    drawing = pathlib.Path(args.drawing or build / "bench/dxf/bench.dxf")
    if not drawing.exists():
        measure.run(["/usr/bin/python3", str(SOURCE / "bench/dxf/make_bench_drawing.py"),
                     str(drawing)])
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("XDG_RUNTIME_DIR", str(build / "xdg-runtime"))
    with tempfile.TemporaryDirectory() as folder:
        journal = pathlib.Path(folder) / "quit.journal"
        journal.write_text("QUIT\n")

        def host(*mode):
            return measure.best([str(build / "bin/cadhost"), *mode, "--config-dir",
                                 str(pathlib.Path(folder) / "config"), "--script", str(journal),
                                 str(drawing)], env=env)

        headless_wall, headless = host("--headless")
        window_wall, window = host()
        view_wall, view = measure.best([str(build / "bin/view_bench"), str(drawing),
                                        str(SOURCE / "bench/dxf/make_bench_drawing.py")], env=env)
    print("host with %s (%.1f MiB), least of %d runs" % (
        drawing, drawing.stat().st_size / 2**20, measure.RUNS))
    print("%-28s %9s %10s %10s" % ("program", "wall s", "peak MiB", "ratio"))
    print("%-28s %9.3f %10.1f %10s" % ("headless host (peer)", headless_wall, headless / 1024,
                                       "1.00"))
    print("%-28s %9.3f %10.1f %9.2fx  (goal <= 1.3)" % ("window host", window_wall, window / 1024,
                                                     window / headless))
    print("%-28s %9.3f %10.1f %9.2fx  (of the window host; goal <= 1)" % (
        "view benchmark", view_wall, view / 1024, view / window))


if __name__ == "__main__":
    main()
