"""workbook_dump.py FILE [--values]

Prints what openpyxl reads from a workbook, one fact a line, for the interop tests:
  sheet NAME                      the sheets in order
  active NAME                     the active sheet
  merged SHEET RANGE              merged cells
  printarea SHEET AREA            print areas (without the sheet's name)
  name NAME VALUE                 defined names, the sheets' print areas among them
  cell SHEET!A1 TYPE VALUE        every cell with a value (TYPE: int, float, str, date, formula)
  format SHEET!A1 CODE            number format of cells with a value
  style A1 FONT|FILL|BORDER|FMT   formatting of every cell of the first sheet (rows 1-4)
With --values the cached results of formulas are read instead of the formulas."""

import datetime
import sys

import openpyxl


def kind(value):
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, int):
        return "int"
    if isinstance(value, float):
        return "int" if value.is_integer() else "float"
    if isinstance(value, (datetime.datetime, datetime.date)):
        return "date"
    if isinstance(value, str) and value.startswith("="):
        return "formula"
    return "str"


def shown(value):
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    if isinstance(value, datetime.datetime):
        return value.date().isoformat()
    return str(value).replace("\n", "\\n")


def main():
    path = sys.argv[1]
    book = openpyxl.load_workbook(path, data_only="--values" in sys.argv)
    for sheet in book.worksheets:
        print("sheet", sheet.title)
    print("active", book.active.title)
    for sheet in book.worksheets:
        for merged in sorted(str(r) for r in sheet.merged_cells.ranges):
            print("merged", sheet.title, merged)
        if sheet.print_area:
            area = sheet.print_area
            print("printarea", sheet.title, ",".join(area) if isinstance(area, list) else area)
    for name in book.defined_names.definedName:
        print("name", name.name, name.attr_text)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                print("cell %s!%s %s %s" % (sheet.title, cell.coordinate, kind(cell.value),
                                            shown(cell.value)))
                print("format %s!%s %s" % (sheet.title, cell.coordinate, cell.number_format))
    first = book.worksheets[0]
    for row in first.iter_rows(min_row=1, max_row=4):
        for cell in row:
            font = cell.font
            print("style %s %s/%s/%s|%s|%s|%s" % (
                cell.coordinate, font.b, font.sz, font.color.rgb if font.color else None,
                cell.fill.fgColor.rgb if cell.fill and cell.fill.fgColor else None,
                cell.border.bottom.style if cell.border else None, cell.number_format))


if __name__ == "__main__":
    main()
