#!/usr/bin/python3
"""Writes a zelvant configuration file from a JSON list of records, independently of the
module's own writer: info block (count, record length 876, header length 12), header
(signature 0xD6F7E471, Unicode flag, first id 101), then the records.

Usage: pack_config.py VALUES.json OUT.cfg [UNICODE_FLAG]
Each record is an object with the settings' names; missing values are 0 or empty.
"""

import json
import struct
import sys

INTEGERS = ["PartListFirstRow", "PartListFirstPos", "PartListFreeNum", "PartListFreeRows",
            "PartListIndexFt", "PartListIndexKt", "PartListIndexNt", "PartListStepWidth"]
# (name, field size in bytes), in record order after the integers.
TEXTS = [("PartListTemplate", 512), ("TitleBlockname", 31)]
TEXTS += [(name, 31) for name in ["TitleZnrAttribute", "TitleDescr1Attribute",
                                  "TitleDescr2Attribute", "TitleAuthorAttribute",
                                  "TitleDateAttribute"]]
TEXTS += [(name, 5) for name in ["TitleZnrField", "TitleDescr1Field", "TitleDescr2Field",
                                 "TitleAuthorField", "TitleDateField"]]
TEXTS += [(name, 4) for name in [
    "ExcelItemColumn", "ExcelQtyColumn", "ExcelUserIdColumn", "ExcelDescrColumn",
    "ExcelDescr2Column", "ExcelStandardColumn", "ExcelStandard2Column", "ExcelMaterialColumn",
    "ExcelMaterial2Column", "ExcelMassColumn", "ExcelPriceColumn", "ExcelDimColumn",
    "ExcelUser1Column", "ExcelUser2Column", "ExcelUser3Column", "ExcelUser4Column",
    "ExcelUser5Column", "ExcelUser6Column", "ExcelUser7Column", "ExcelUser8Column",
    "ExcelNameColumn"]]
TEXTS += [("WorksheetName", 31)]


def text_field(value, size):
    data = value.encode("cp1252", errors="replace")[: size - 1]
    return data + b"\0" * (size - len(data))


def record(values):
    data = b"".join(struct.pack("<i", values.get(name, 0)) for name in INTEGERS)
    data += b"".join(text_field(values.get(name, ""), size) for name, size in TEXTS)
    data += b"\0\0" + struct.pack("<i", values.get("WorksheetPosition", 0))
    assert len(data) == 876, len(data)
    return data


def main():
    records = json.load(open(sys.argv[1], encoding="utf-8"))
    unicode_flag = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    out = struct.pack("<III", len(records), 876, 12)
    out += struct.pack("<III", 0xD6F7E471, unicode_flag, 101)
    out += b"".join(record(values) for values in records)
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
