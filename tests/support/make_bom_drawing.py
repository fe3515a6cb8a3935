#!/usr/bin/python3
"""Writes a drawing with a generated BOM, for the export tests and the export benchmark.

    /usr/bin/python3 tests/support/make_bom_drawing.py OUT.dxf [--rows N] [--no-title]

The drawing has the example drawing's title block SCHRIFTFELD (inserted with its five
attributes unless --no-title) and a BOM of N rows (16 by default) in the host's layout
(see examples/make_welle.py). The rows cycle through the example drawing's kinds of row:
manufactured parts (USERID), purchased parts (STANDARD or DESCR only), standard parts (GUPI)
and a row of empty values, each with a unique part number, so that every row stays a row of
its own when the BOM is grouped.
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples"))
import ezdxf  # noqa: E402
import make_welle  # noqa: E402


def generated_rows(count):
    patterns = make_welle.ROWS
    rows = []
    for index in range(count):
        _, quantity, values = patterns[index % len(patterns)]
        values = dict(values)
        serial = f"{index + 1:05d}"
        if values.get("USERID"):
            values["USERID"] = f"G-{serial}"
        elif values.get("GUPI"):
            values["GUPI"] = "{%08X-0000-4000-8000-%012d}" % (index + 1, index + 1)
        elif any(values.values()):
            values["DESCR"] = f"{values.get('DESCR', 'Kaufteil')} {serial}"
        rows.append((str(index + 1), quantity, values))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target")
    parser.add_argument("--rows", type=int, default=16)
    parser.add_argument("--no-title", action="store_true")
    args = parser.parse_args()

    make_welle.ROWS = generated_rows(args.rows)
    doc = ezdxf.new("R2000", setup=True)
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    make_welle.title_block(doc)
    msp = doc.modelspace()
    make_welle.shaft(msp)
    if not args.no_title:
        title = msp.add_blockref("SCHRIFTFELD", (230, 10))
        title.add_auto_attribs({tag: value for tag, _, value, _ in make_welle.TITLE})
    make_welle.bom(doc)
    doc.saveas(args.target)


if __name__ == "__main__":
    main()
