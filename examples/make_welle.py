#!/usr/bin/python3
"""Writes examples/Welle.dxf: a shaft drawing with a title block, a frame, part references and a BOM.

The part references are balloons, INSERTs of the block POSNUMMER (a circle around the attribute
POSNR, the position number) linked to their BOM row by the row's handle in the extended data of
the application CADHOST_BOM, each with a leader line to the part, on their own layer POSITIONEN.
They are made last, so that every other entity keeps the handle it had before they were added.

The BOM and its BOM standard are stored as the host keeps them: the root dictionary's entry
CADHOST_BOM is a DICTIONARY with KEYS (an XRECORD of group-3 keys), ROWS (a DICTIONARY of
XRECORDs 0001, 0002, ... of pairs group 3 key, group 1 value) and STANDARD (an XRECORD of
column definitions: 70 kind, 3 key, 1 caption, 290 available).

Run with /usr/bin/python3 (python3-ezdxf): /usr/bin/python3 examples/make_welle.py
"""

import pathlib
import sys

import ezdxf

KEYS = ["ITEM", "QTY", "USERID", "GUPI", "DESCR", "DESCR2", "STANDARD", "STANDARD2",
        "MATERIAL", "MATERIAL2", "MASS", "PRICE", "DIM", "USER1", "USER2", "USER3", "NAME"]

# (item, quantity, values); manufactured rows carry a USERID, purchased rows only STANDARD
# or DESCR, standard parts a GUPI; one row has nothing but empty values.
ROWS = [
    ("1", "1", {"USERID": "W-1040-01", "DESCR": "Antriebswelle", "DESCR2": "Ø40 h6 x 320",
                "MATERIAL": "C45+QT", "MASS": "3.16", "DIM": "40x320", "NAME": "Welle"}),
    ("2", "2", {"USERID": "W-1040-03", "DESCR": "Distanzbuchse", "MATERIAL": "S235JR",
                "MASS": "0.12", "DIM": "52x40x18"}),
    ("3", "1", {"USERID": "W-1040-02", "DESCR": "Stirnrad z=32 m=2", "MATERIAL": "42CrMo4",
                "MATERIAL2": "einsatzgehärtet", "MASS": "1.84", "USER1": "Verzahnung geschliffen"}),
    ("4", "1", {"USERID": "W-1040-05", "DESCR": "Lagerdeckel", "MATERIAL": "EN-GJL-250",
                "MASS": "0.65"}),
    ("5", "1", {"USERID": "W-1040-04", "DESCR": "Kettenrad", "GUPI": "{7C1E1B2A-0F4D-4E61-9A0B-3D2C5E6F7A81}",
                "MATERIAL": "C45", "MASS": "0.92"}),
    ("6", "2", {"STANDARD": "SKF 6208-2RS1", "DESCR": "Rillenkugellager", "PRICE": "18.40",
                "DIM": "40x80x18"}),
    ("7", "1", {"DESCR": "Radial-Wellendichtring 40x62x7", "PRICE": "4.15"}),
    ("8", "1", {"STANDARD": "Omega-Kupplung Gr. 4", "STANDARD2": "Rexnord", "PRICE": "126.00"}),
    ("9", "50", {"DESCR": "Schmierfett KP2K-30", "DESCR2": "Gramm", "PRICE": "0.03"}),
    ("10", "1", {"GUPI": "{0E7B5A44-3B1C-4C59-8E0D-61F2A9C3D4B5}", "STANDARD": "DIN 6885 A 12x8x50",
                 "DESCR": "Passfeder", "MATERIAL": "C45+C"}),
    ("11", "2", {"GUPI": "{5D21C8E3-9A7F-4B10-A2C4-7E8F9A0B1C2D}", "STANDARD": "DIN 471 40x1,75",
                 "DESCR": "Sicherungsring"}),
    ("12", "6", {"GUPI": "{9F3A2B1C-4D5E-4F60-8172-93A4B5C6D7E8}", "STANDARD": "ISO 4762 M8x25",
                 "STANDARD2": "8.8 verzinkt", "DESCR": "Zylinderschraube"}),
    ("13", "6", {"GUPI": "{1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D}", "STANDARD": "ISO 7089 8",
                 "DESCR": "Scheibe"}),
    ("14", "4", {"GUPI": "{2B3C4D5E-6F70-4819-A2B3-C4D5E6F7A8B9}"}),
    ("15", "", {key: "" for key in KEYS if key not in ("ITEM", "QTY")}),
    ("16", "1", {"USERID": "W-1040-06", "DESCR": "Nabe", "MATERIAL": "C45", "MASS": "1.05",
                 "DIM": "Ø70x45", "USER2": "Nacharbeit ≤ 0,02"}),
]

# (kind, key, caption, available): the BOM standard; the mass column is not available.
STANDARD = [
    (1, "ITEM", "Pos.", 1), (2, "QTY", "Menge", 1), (3, "USERID", "Sachnummer", 1),
    (4, "DESCR", "Benennung", 1), (5, "DESCR2", "Benennung 2", 1), (6, "STANDARD", "Norm", 1),
    (7, "STANDARD2", "Norm 2", 1), (8, "MATERIAL", "Werkstoff", 1),
    (9, "MATERIAL2", "Werkstoff 2", 1), (10, "MASS", "Masse", 0), (11, "PRICE", "Preis", 1),
    (12, "DIM", "Abmessung", 1), (13, "USER1", "Bemerkung", 1), (14, "USER2", "Prüfung", 1),
    (28, "NAME", "Name", 1),
]

TITLE = [  # tag, prompt, value, position in the title block
    ("ZEICHNUNGSNR", "Zeichnungsnummer", "W-1040-00", (125, 8)),
    ("BENENNUNG1", "Benennung Zeile 1", "Antriebswelle", (65, 20)),
    ("BENENNUNG2", "Benennung Zeile 2", "komplett, Ø40 h6", (65, 14)),
    ("BEARBEITER", "Bearbeiter", "M. Köhler", (22, 14)),
    ("DATUM", "Datum (TT.MM.JJJJ)", "14.03.2025", (22, 8)),
]


def title_block(doc):
    block = doc.blocks.new("SCHRIFTFELD")
    block.add_lwpolyline([(0, 0), (180, 0), (180, 28), (0, 28)], close=True)
    for x in (60, 120):
        block.add_line((x, 0), (x, 28))
    block.add_line((0, 12), (180, 12))
    for tag, prompt, _, (x, y) in TITLE:
        block.add_attdef(tag, (x, y), dxfattribs={"prompt": prompt, "height": 3.5})
    return block


def frame_block(doc):
    block = doc.blocks.new("RAHMEN")
    # Colour 0 (by block): the frame takes the colour of its INSERT.
    block.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True, dxfattribs={"color": 0})
    block.add_lwpolyline([(20, 10), (410, 10), (410, 287), (20, 287)], close=True, dxfattribs={"color": 0})
    return block


def shaft(msp):
    outline = [(40, 130), (40, 150), (80, 150), (80, 154), (250, 154), (250, 150),
               (330, 150), (330, 146), (360, 146), (360, 134), (330, 134), (330, 130),
               (250, 130), (250, 126), (80, 126), (80, 130)]
    msp.add_lwpolyline(outline, close=True)
    msp.add_line((30, 140), (370, 140), dxfattribs={"linetype": "CENTER", "color": 1})
    msp.add_circle((300, 230), 20, dxfattribs={"color": 4})
    msp.add_circle((300, 230), 6, dxfattribs={"color": 4})
    msp.add_arc((165, 140), 14, 90, 270, dxfattribs={"color": 4})
    msp.add_text("A-A", dxfattribs={"height": 5, "insert": (290, 258), "color": 3})
    msp.add_mtext("Nicht bemaßte Radien R0,5\\PAllgemeintoleranz ISO 2768-mK",
                  dxfattribs={"insert": (40, 90), "char_height": 3.5, "width": 120, "color": 3})


# (position, point on the part, balloon centre): the leaders of parts seen from above start
# in the row over the shaft, the others in the row under it; row 15 has no part.
BALLOONS = [
    ("4", (45, 150), (40, 190)), ("6", (70, 150), (65, 190)), ("2", (90, 150), (90, 190)),
    ("1", (120, 154), (120, 190)), ("3", (165, 154), (165, 190)), ("5", (290, 150), (240, 190)),
    ("16", (314, 244), (350, 258)),
    ("12", (40, 134), (28, 108)), ("13", (44, 130), (50, 108)), ("7", (60, 130), (72, 108)),
    ("9", (75, 130), (95, 108)), ("10", (165, 140), (150, 108)), ("11", (250, 128), (240, 108)),
    ("14", (335, 132), (330, 108)), ("8", (355, 136), (365, 108)),
]
BALLOON_RADIUS = 6
PART_REFERENCE_APP = "CADHOST_BOM"
PART_REFERENCE_TAG = "POSNR"


def balloon_block(doc):
    """The part reference's block: a circle around the attribute POSNR (the item number)."""
    block = doc.blocks.new("POSNUMMER")
    block.add_circle((0, 0), BALLOON_RADIUS)
    block.add_attdef(PART_REFERENCE_TAG, (0, 0), dxfattribs={"prompt": "Position", "height": 5}).set_placement(
        (0, 0), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    return block


def part_references(doc, msp, rows_by_item):
    """Each balloon is an INSERT of POSNUMMER with its POSNR attribute, linked to its BOM row by
    the row's handle (extended data of CADHOST_BOM, group 1005), and a LINE leader to the part."""
    doc.layers.add("POSITIONEN", color=2)
    doc.appids.new(PART_REFERENCE_APP)
    balloon_block(doc)
    attribs = {"layer": "POSITIONEN"}
    for position, (px, py), (bx, by) in BALLOONS:
        # The leader starts on the balloon's circle, on the way to the part.
        dx, dy = px - bx, py - by
        length = (dx * dx + dy * dy) ** 0.5
        start = (bx + dx * BALLOON_RADIUS / length, by + dy * BALLOON_RADIUS / length)
        msp.add_line(start, (px, py), dxfattribs=attribs)
        balloon = msp.add_blockref("POSNUMMER", (bx, by), dxfattribs=attribs)
        balloon.add_auto_attribs({PART_REFERENCE_TAG: position})
        # The number goes with its balloon: an attribute lies on a layer of its own, and one
        # left on layer 0 would stay visible when POSITIONEN is switched off.
        for number in balloon.attribs:
            number.dxf.layer = attribs["layer"]
        balloon.set_xdata(PART_REFERENCE_APP, [(1005, rows_by_item[position].dxf.handle)])


def bom(doc):
    root = doc.rootdict
    bom_dict = root.add_new_dict("CADHOST_BOM")
    keys = bom_dict.add_xrecord("KEYS")
    keys.reset([(3, key) for key in KEYS])
    rows = bom_dict.add_new_dict("ROWS")
    rows_by_item = {}
    for index, (item, quantity, values) in enumerate(ROWS, start=1):
        row = rows.add_xrecord(f"{index:04d}")
        tags = [(3, "ITEM"), (1, item), (3, "QTY"), (1, quantity)]
        for key, value in values.items():
            tags += [(3, key), (1, value)]
        row.reset(tags)
        rows_by_item[item] = row
    standard = bom_dict.add_xrecord("STANDARD")
    tags = []
    for kind, key, caption, available in STANDARD:
        tags += [(70, kind), (3, key), (1, caption), (290, available)]
    standard.reset(tags)
    return rows_by_item


def main():
    target = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("Welle.dxf"))
    doc = ezdxf.new("R2000", setup=True)
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    title_block(doc)
    frame_block(doc)
    msp = doc.modelspace()
    msp.add_blockref("RAHMEN", (0, 0), dxfattribs={"color": 8})
    shaft(msp)
    title = msp.add_blockref("SCHRIFTFELD", (230, 10))
    title.add_auto_attribs({tag: value for tag, _, value, _ in TITLE})
    rows_by_item = bom(doc)
    # Saving adds two application ids and a metadata entry after everything else; made before
    # the part references, they keep the handles they had before there were any.
    for appid in ("HATCHBACKGROUNDCOLOR", "EZDXF"):
        doc.appids.new(appid)
    doc.ezdxf_metadata()["WRITTEN_BY_EZDXF"] = ""
    part_references(doc, msp, rows_by_item)
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        auditor.print_error_report()
        sys.exit(1)
    doc.saveas(target)


if __name__ == "__main__":
    main()
