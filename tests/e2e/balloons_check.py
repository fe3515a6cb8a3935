#!/usr/bin/python3
"""Checks a saved drawing's part references as any DXF reader sees them.

    /usr/bin/python3 balloons_check.py DRAWING [WORKBOOK]

ezdxf reads the drawing and audits it (no error, nothing to fix); every INSERT linked to a BOM
row (extended data of CADHOST_BOM, group 1005) is an ordinary INSERT with an ATTRIB POSNR whose
text is the row's ITEM. With WORKBOOK (openpyxl), each linked row's ITEM is the Pos. (column A)
of the line of the first worksheet whose Benennung (column D) is the row's DESCR. Prints
"balloons N" and exits 0, or prints what is wrong and exits 1.
"""

import sys

import ezdxf


def row_values(row):
    values, key = {}, None
    for code, value in row.tags:
        if code == 3:
            key = value
        elif code == 1 and key is not None:
            values.setdefault(key, value)
            key = None
    return values


def main():
    doc = ezdxf.readfile(sys.argv[1])
    problems = []
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        problems += [str(e.message) for e in auditor.errors + auditor.fixes]
    if "CADHOST_BOM" not in doc.appids:
        problems.append("APPID CADHOST_BOM missing")
    positions = {}
    if len(sys.argv) > 2:
        import openpyxl
        sheet = openpyxl.load_workbook(sys.argv[2]).worksheets[0]
        for line in sheet.iter_rows(min_row=7, values_only=True):
            if line[0] is not None and len(line) > 3 and line[3]:  # Pos. and Benennung
                positions[str(line[3])] = str(line[0])
    count = 0
    for insert in doc.modelspace().query("INSERT"):
        if not insert.has_xdata("CADHOST_BOM"):
            continue
        count += 1
        handle = insert.get_xdata("CADHOST_BOM")[0].value
        row = doc.entitydb.get(handle)
        text = insert.get_attrib_text("POSNR")
        if row is None or row.dxftype() != "XRECORD":
            problems.append(f"balloon {insert.dxf.handle} ({text}): no row {handle}")
            continue
        values = row_values(row)
        if text != values.get("ITEM"):
            problems.append(f"balloon {insert.dxf.handle} shows {text}, its row {handle} is {values.get('ITEM')}")
        descr = values.get("DESCR")
        if positions and descr and positions.get(descr) != text:
            problems.append(f"balloon {text} ({descr}): the workbook's Pos. is {positions.get(descr)}")
    if problems:
        print("\n".join(problems))
        return 1
    print("balloons", count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
