#!/usr/bin/python3
"""Interop check with python3-ezdxf: reads OUT, fails unless its audit is clean and it holds
every object (handle) of IN, and prints the BOM rows as "ITEM QTY USERID", one per line."""

import sys

import ezdxf


def handles(doc):
    return {entity.dxf.handle for entity in doc.entitydb.values()}


def handles_in_file(path):
    """Handles written in the file itself (ezdxf may add objects of its own when loading)."""
    with open(path, "rb") as stream:
        lines = stream.read().decode("latin-1").splitlines()
    found = set()
    for i in range(0, len(lines) - 1, 2):
        after_handseed = i >= 2 and lines[i - 1].strip() == "$HANDSEED"
        if lines[i].strip() in ("5", "105") and not after_handseed:
            found.add(lines[i + 1].strip().upper())
    return found


def main():
    source, target = sys.argv[1], sys.argv[2]
    doc = ezdxf.readfile(target)
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        auditor.print_error_report()
        return 1
    missing = (handles(ezdxf.readfile(source)) & handles_in_file(source)) - handles(doc)
    if missing:
        print("missing objects:", sorted(missing))
        return 1
    if "CADHOST_BOM" not in doc.rootdict:
        return 0
    rows = doc.rootdict["CADHOST_BOM"]["ROWS"]
    for name in sorted(rows.keys()):
        pairs = {}
        key = None
        for code, value in rows[name].tags:
            if code == 3:
                key = value
            elif code == 1 and key is not None:
                pairs[key] = value
                key = None
        print(pairs.get("ITEM", ""), pairs.get("QTY", ""), pairs.get("USERID", ""))
    return 0


sys.exit(main())
