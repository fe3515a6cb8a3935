"""openpyxl_peer.py TEMPLATE OUT ROWS

Does with openpyxl what sheet-bench does through the spreadsheet server: opens the
template, renames the active sheet, writes the title cells and ROWS lines of 21 columns
from row 5 (whole numbers as numbers, the date as a date, every other text as text) and
saves the workbook as OUT."""

import datetime
import sys
import time

import openpyxl
from openpyxl.cell.cell import MergedCell

COLUMNS = "ABCDEFGHIJKLMNOPQRSTU"
FIRST_ROW = 5


def line_cell(line, col):
    fixed = {4: "verzinkt", 5: "ISO 4017", 6: "8.8", 7: "Stahl", 8: "S235JR"}
    if col == 0:
        return str(line + 1)
    if col == 1:
        return str(line % 9 + 1)
    if col == 2:
        return "4711-%d" % (100000 + line)
    if col == 3:
        return "Sechskantschraube M8x%d" % (20 + line % 40)
    if col in fixed:
        return fixed[col]
    if col == 9:
        return "0,%d" % (100 + line % 900)
    if col == 10:
        return str(100 + line % 500)
    if col == 13:
        return "00%d" % (line % 100)
    return "Wert %d/%d" % (line, col)


def cell_value(text):
    whole = text.isdigit() and len(text) <= 15 and (text == "0" or text[0] != "0")
    return int(text) if whole else text


def main():
    template, target, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
    start = time.monotonic()
    book = openpyxl.load_workbook(template)
    book.template = False
    sheet = book.active
    sheet.title = "Stückliste"
    sheet["B1"] = "4711-000-01"
    sheet["B2"] = "Getriebegehäuse"
    sheet["B3"] = datetime.date(2026, 12, 18)
    sheet["B3"].number_format = "dd\\.mm\\.yyyy"
    for line in range(rows):
        row = str(FIRST_ROW + line)
        for col in range(21):
            cell = sheet[COLUMNS[col] + row]
            # openpyxl refuses values in the hidden cells of a merged area; skip those.
            if not isinstance(cell, MergedCell):
                cell.value = cell_value(line_cell(line, col))
    book.save(target)
    print("%d rows in %.3f s" % (rows, time.monotonic() - start))


if __name__ == "__main__":
    main()
