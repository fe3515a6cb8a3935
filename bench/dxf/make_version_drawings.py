#!/usr/bin/python3
"""Saves the benchmark drawing (make_bench_drawing.py) with python3-ezdxf as binary R2018
and as R12, for the version benchmark. R12 knows no LWPOLYLINE and no MTEXT, which ezdxf
leaves out when it writes R12 (R12_EZDXF, some 126,000 entities); for R12_FULL they become
POLYLINE (with its VERTEX records) and TEXT first, so that it holds all 200,000 entities.
Usage: /usr/bin/python3 make_version_drawings.py BENCH.dxf BINARY.dxf R12_EZDXF.dxf R12_FULL.dxf"""

import sys

import ezdxf


def as_r12_entities(doc):
    msp = doc.modelspace()
    for polyline in list(msp.query("LWPOLYLINE")):
        msp.add_polyline2d(polyline.get_points("xy"), close=polyline.closed,
                           dxfattribs={"layer": polyline.dxf.layer})
        msp.delete_entity(polyline)
    for mtext in list(msp.query("MTEXT")):
        msp.add_text(mtext.plain_text(split=True)[0],
                     dxfattribs={"layer": mtext.dxf.layer, "height": mtext.dxf.char_height,
                                 "insert": mtext.dxf.insert})
        msp.delete_entity(mtext)


def main():
    source, binary, r12_ezdxf, r12_full = sys.argv[1:5]
    doc = ezdxf.readfile(source)
    doc.saveas(binary, fmt="bin")
    doc.dxfversion = "R12"
    doc.saveas(r12_ezdxf)
    as_r12_entities(doc)
    doc.saveas(r12_full)
    return 0


sys.exit(main())
