#!/usr/bin/python3
"""The peer of the export benchmark: the export's job with ezdxf and openpyxl.

usage: peer_export.py DRAWING.dxf CONFIG.cfg TARGET.xlsx

Reads the drawing's title block and BOM rows (the host's CADHOST_BOM dictionary), groups them
as manufactured (USERID), purchased (other data) and standard parts (GUPI), sorts each group
(by USERID, STANDARD, STANDARD) keeping the drawing's order for equal keys, numbers them with
the configured first number, free numbers and free lines, writes the new numbers into the
rows, and writes the title data and the lines cell by cell as texts into the configured
template, saved as TARGET. The settings are read from the configuration file (its last 876
bytes, Windows-1252 texts)."""

import struct
import sys

import ezdxf
import openpyxl

FIELD_ORDER = [  # the record's texts in order, with their field lengths
    ("PartListTemplate", 512)] + [(name, 31) for name in (
        "TitleBlockname", "TitleZnrAttribute", "TitleDescr1Attribute", "TitleDescr2Attribute",
        "TitleAuthorAttribute", "TitleDateAttribute")] + [(name, 5) for name in (
        "TitleZnrField", "TitleDescr1Field", "TitleDescr2Field", "TitleAuthorField",
        "TitleDateField")]
COLUMNS = ["Item", "Qty", "UserId", "Descr", "Descr2", "Standard", "Standard2", "Material",
           "Material2", "Mass", "Price", "Dim"] + ["User%d" % i for i in range(1, 9)] + ["Name"]
ROW_KEYS = {"Item": "ITEM", "Qty": "QTY", "UserId": "USERID", "Descr": "DESCR",
            "Descr2": "DESCR2", "Standard": "STANDARD", "Standard2": "STANDARD2",
            "Material": "MATERIAL", "Material2": "MATERIAL2", "Name": "NAME",
            **{"User%d" % i: "USER%d" % i for i in range(1, 9)}}
OTHER_DATA = ["DESCR", "DESCR2", "STANDARD", "STANDARD2", "MATERIAL", "MATERIAL2", "NAME"] + [
    "USER%d" % i for i in range(1, 9)]


def read_config(path):
    data = open(path, "rb").read()[-876:]  # the one record ends the file

    def text(offset, length):
        return data[offset:offset + length].split(b"\0")[0].decode("cp1252")

    ints = struct.unpack_from("<8i", data, 0)
    cfg = dict(zip(["PartListFirstRow", "PartListFirstPos", "PartListFreeNum", "PartListFreeRows",
                    "PartListIndexFt", "PartListIndexKt", "PartListIndexNt", "PartListStepWidth"],
                   ints))
    offset = 32
    for name, length in FIELD_ORDER:
        cfg[name] = text(offset, length)
        offset += length
    for name in COLUMNS:
        cfg["Excel%sColumn" % name] = text(offset, 4)
        offset += 4
    cfg["WorksheetName"] = text(offset, 31)
    return cfg


def title_data(doc, cfg):
    block = cfg["TitleBlockname"].upper()
    inserts = [e for e in doc.modelspace().query("INSERT") if e.dxf.name.upper() == block]
    values = {}
    if inserts:
        for attrib in inserts[-1].attribs:
            values[attrib.dxf.tag.upper()] = attrib.dxf.text
    return [(cfg[field], values.get(cfg[attr].upper(), "")) for field, attr in (
        ("TitleZnrField", "TitleZnrAttribute"), ("TitleDescr1Field", "TitleDescr1Attribute"),
        ("TitleDescr2Field", "TitleDescr2Attribute"), ("TitleAuthorField", "TitleAuthorAttribute"),
        ("TitleDateField", "TitleDateAttribute"))]


def bom_rows(doc):
    rows = doc.rootdict["CADHOST_BOM"]["ROWS"]
    result = []
    for name in sorted(rows.keys()):
        record = rows[name]
        tags = list(record.tags)
        values = {tags[i].value: tags[i + 1].value for i in range(0, len(tags) - 1, 2)}
        result.append((record, values))
    return result


def lay_out(rows, cfg):
    groups = ([], [], [])
    for record, values in rows:
        if values.get("USERID"):
            groups[0].append((values.get("USERID", ""), record, values))
        elif any(values.get(key) for key in OTHER_DATA):
            groups[1].append((values.get("STANDARD", ""), record, values))
        elif values.get("GUPI"):
            groups[2].append((values.get("STANDARD", ""), record, values))
    lines = []
    number = cfg["PartListFirstPos"]
    for index, group in enumerate(groups):
        group.sort(key=lambda entry: entry[0].encode("cp1252", "replace"))
        if index > 0 and group:
            number += cfg["PartListFreeNum"]
            lines += [None] * max(cfg["PartListFreeRows"], 0)
        for _, record, values in group:
            values["ITEM"] = str(number)
            tags = []
            for key, value in values.items():
                tags += [(3, key), (1, value)]
            record.reset(tags)
            lines.append(values)
            number += 1
    return lines


def main():
    drawing, config, target = sys.argv[1:4]
    cfg = read_config(config)
    doc = ezdxf.readfile(drawing)
    book = openpyxl.load_workbook(cfg["PartListTemplate"])
    book.template = False
    sheet = book.active
    if cfg["WorksheetName"]:
        sheet.title = cfg["WorksheetName"]
    for cell, value in title_data(doc, cfg):
        if cell:
            sheet[cell] = value
    columns = [(cfg["Excel%sColumn" % name], ROW_KEYS.get(name)) for name in COLUMNS]
    columns = [(letters, key) for letters, key in columns if letters and key]
    for offset, values in enumerate(lay_out(bom_rows(doc), cfg)):
        if values is None:
            continue
        row = cfg["PartListFirstRow"] + offset
        for letters, key in columns:
            value = values.get(key, "")
            if value:
                sheet["%s%d" % (letters, row)] = value
    book.save(target)


if __name__ == "__main__":
    main()
