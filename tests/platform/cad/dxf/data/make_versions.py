#!/usr/bin/python3
"""Writes the same small drawing in R12, R2000 and R2018, each as ASCII and as binary DXF
(versions_R12.dxf, versions_R12_bin.dxf, ...): a line, a circle, an arc, a text with an
umlaut, a polyline, and a block with two attributes inserted once. The tests read each,
check what they hold, save them unchanged (byte for byte) and changed (ezdxf audits clean).
Run: /usr/bin/python3 tests/platform/cad/dxf/data/make_versions.py"""

import pathlib

import ezdxf

HERE = pathlib.Path(__file__).parent


def drawing(version):
    doc = ezdxf.new(version)
    block = doc.blocks.new("TEIL")
    block.add_circle((0, 0), 2)
    block.add_attdef("NR", (0, -3), dxfattribs={"height": 1})
    block.add_attdef("NAME", (0, -5), dxfattribs={"height": 1})
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "KONTUR"})
    msp.add_circle((20, 20), 5)
    msp.add_arc((40, 20), 5, 0, 90)
    msp.add_text("Größe 1", dxfattribs={"height": 2.5, "insert": (0, 60)})
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)])
    msp.add_blockref("TEIL", (60, 0)).add_auto_attribs({"NR": "7", "NAME": "Welle"})
    return doc


for version in ("R12", "R2000", "R2018"):
    doc = drawing(version)
    doc.saveas(HERE / f"versions_{version}.dxf")
    doc.saveas(HERE / f"versions_{version}_bin.dxf", fmt="bin")
