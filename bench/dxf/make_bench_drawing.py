#!/usr/bin/python3
"""Writes the benchmark drawing: about 200,000 entities in model space, among them 2,000
inserts of a block with five attributes, as an R2018 DXF file.

The frame of the file (header, tables, blocks, objects) comes from python3-ezdxf; the mass of
entities is written as text in the layout ezdxf itself uses, which is much faster.
With --falling the entities' handles fall through the file instead of rising (as in drawings
whose objects were renumbered or pasted together by other programs); the content is the same.
Usage: /usr/bin/python3 make_bench_drawing.py [--falling] OUT.dxf [ENTITIES] [INSERTS]
"""

import io
import random
import sys

import ezdxf

TAGS = ["TEILENR", "BENENNUNG", "WERKSTOFF", "MENGE", "BEMERKUNG"]


def frame():
    doc = ezdxf.new("R2018", setup=True)
    block = doc.blocks.new("TEIL")
    block.add_lwpolyline([(0, 0), (10, 0), (10, 5), (0, 5)], close=True)
    for index, tag in enumerate(TAGS):
        block.add_attdef(tag, (1, 4 - 0.8 * index), dxfattribs={"height": 0.5})
    stream = io.StringIO()
    doc.write(stream)
    return doc, stream.getvalue()


def groups(*pairs):
    return "".join(f"{code:>3}\n{value}\n" for code, value in pairs)


class Writer:
    def __init__(self, first_handle, owner, step):
        self.handle = first_handle
        self.step = step
        self.owner = owner
        self.parts = []

    def next_handle(self):
        handle = self.handle
        self.handle += self.step
        return f"{handle:X}"

    def entity(self, kind, subclass, owner, *pairs):
        handle = self.next_handle()
        self.parts.append(groups((0, kind), (5, handle), (330, owner), (100, "AcDbEntity"),
                                 (8, "0"), (100, subclass), *pairs))
        return handle

    def shape(self, rnd, index):
        x, y = rnd.uniform(0, 5000), rnd.uniform(0, 5000)
        kind = index % 6
        if kind == 0:
            self.entity("LINE", "AcDbLine", self.owner, (10, x), (20, y), (30, 0.0),
                        (11, x + rnd.uniform(-50, 50)), (21, y + rnd.uniform(-50, 50)), (31, 0.0))
        elif kind == 1:
            self.entity("CIRCLE", "AcDbCircle", self.owner, (10, x), (20, y), (30, 0.0),
                        (40, rnd.uniform(1, 20)))
        elif kind == 2:
            self.entity("ARC", "AcDbCircle", self.owner, (10, x), (20, y), (30, 0.0),
                        (40, rnd.uniform(1, 20)), (100, "AcDbArc"), (50, 15.0), (51, 195.0))
        elif kind == 3:
            points = [(x + 10 * i, y + rnd.uniform(0, 10)) for i in range(4)]
            vertices = [pair for px, py in points for pair in ((10, px), (20, py))]
            self.entity("LWPOLYLINE", "AcDbPolyline", self.owner, (90, 4), (70, 0), *vertices)
        elif kind == 4:
            self.entity("TEXT", "AcDbText", self.owner, (10, x), (20, y), (30, 0.0), (40, 2.5),
                        (1, f"Text {index}"), (100, "AcDbText"))
        else:
            self.entity("MTEXT", "AcDbMText", self.owner, (10, x), (20, y), (30, 0.0), (40, 2.5),
                        (41, 50.0), (71, 1), (1, f"Zeile {index}\\PZweite Zeile"))

    def insert(self, rnd, index):
        x, y = rnd.uniform(0, 5000), rnd.uniform(0, 5000)
        ref = self.entity("INSERT", "AcDbBlockReference", self.owner, (66, 1), (2, "TEIL"),
                          (10, x), (20, y), (30, 0.0))
        values = [f"T-{index:05d}", f"Teil {index}", "S235JR", str(1 + index % 9), ""]
        for row, (tag, value) in enumerate(zip(TAGS, values)):
            self.entity("ATTRIB", "AcDbText", ref, (10, x + 1), (20, y + 4 - 0.8 * row), (30, 0.0),
                        (40, 0.5), (1, value), (100, "AcDbAttribute"), (280, 0), (2, tag), (70, 0))
        self.entity("SEQEND", "AcDbEntity", ref)
        return 7


def main():
    args = sys.argv[1:]
    falling = "--falling" in args
    args = [arg for arg in args if arg != "--falling"]
    target = args[0]
    total = int(args[1]) if len(args) > 1 else 200_000
    inserts = int(args[2]) if len(args) > 2 else 2_000
    doc, text = frame()
    seed = int(doc.header["$HANDSEED"], 16)
    # Falling handles count down from above every handle the entities need (an insert
    # takes seven, so the last one may go six past the total).
    top = seed + total + 7
    owner = doc.modelspace().block_record_handle
    writer = Writer(top, owner, -1) if falling else Writer(seed, owner, 1)
    rnd = random.Random(1040)
    count = 0
    every = max(1, (total - 7 * inserts) // inserts)
    index = 0
    while count < total:
        if index % every == 0 and index // every < inserts:
            count += writer.insert(rnd, index // every)
        else:
            writer.shape(rnd, index)
            count += 1
        index += 1
    marker = "  2\nENTITIES\n"
    start = text.index(marker) + len(marker)
    text = text[:start] + "".join(writer.parts) + text[start:]
    old = f"$HANDSEED\n  5\n{doc.header['$HANDSEED']}\n"
    next_free = top + 1 if falling else writer.handle
    text = text.replace(old, f"$HANDSEED\n  5\n{next_free:X}\n", 1)
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
