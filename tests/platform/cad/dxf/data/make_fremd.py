#!/usr/bin/python3
"""Writes fremd.dxf: a drawing full of objects the host does not model (hatch, dimension,
old-style polyline with vertices, spline, ellipse, group, extension dictionary, extended
data, an MINSERT, a second layout), next to a block with attributes. Tests read and write
it and check that every such object stays as it was.
Run: /usr/bin/python3 tests/platform/cad/dxf/data/make_fremd.py"""

import pathlib

import ezdxf

doc = ezdxf.new("R2013", setup=True)
doc.appids.new("ZELVANT_TEST")
block = doc.blocks.new("TEIL")
block.add_circle((0, 0), 2)
block.add_attdef("NR", (0, -3), dxfattribs={"height": 1})
msp = doc.modelspace()
line = msp.add_line((0, 0), (10, 0))
line.set_xdata("ZELVANT_TEST", [(1000, "erweiterte Daten"), (1040, 2.5)])
xdict = line.new_extension_dict()
xdict.add_xrecord("NOTIZ").reset([(1, "am Linienende"), (70, 4)])
hatch = msp.add_hatch(color=3)
hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
msp.add_linear_dim(base=(0, 8), p1=(0, 0), p2=(10, 0)).render()
msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
msp.add_spline([(0, 0), (3, 4), (6, 1), (9, 5)])
msp.add_ellipse((20, 20), major_axis=(5, 0), ratio=0.5)
msp.add_point((1, 1))
insert = msp.add_blockref("TEIL", (30, 0))
insert.add_auto_attribs({"NR": "4711"})
msp.add_blockref("TEIL", (40, 0), dxfattribs={"column_count": 3, "row_count": 2,
                                              "column_spacing": 5, "row_spacing": 5})
group = doc.groups.new("PAAR")
group.extend([line, hatch])
layout = doc.layouts.new("Blatt2")
layout.add_text("auf Blatt 2", dxfattribs={"height": 2.5})
auditor = doc.audit()
assert not auditor.has_errors and not auditor.has_fixes
doc.saveas(pathlib.Path(__file__).with_name("fremd.dxf"))
