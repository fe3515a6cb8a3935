#!/usr/bin/python3
"""Writes examples/Stueckliste.xltx: the example workbook template of the BOM export.

Worksheet "Stückliste" (active): a title area whose labels stand in cells wide enough to read
them (A2:C2, A3:C3 merged; F2, F3), with the drawing number in D2, the two description lines
in D3 and D4, the author in G2 and the date in G3; the column headers in row 6 (Pos., Menge,
Sachnummer, Benennung, Benennung 2, Norm, Werkstoff, Preis, Masse, columns A to I); the lines
from row 7 on, with bordered columns, Sachnummer formatted as text, Preis with two decimals and
Masse with three. Printed on A4 landscape, fitted to one page wide (as many pages high as the
lines need), row 6 repeated on every page; the print area covers the columns A to I and the
rows down to the header and the first line (A1:I7): the export extends it to the last line
written, so a short list prints no empty pages after its lines. The view is frozen below row 6.
Worksheet "Hinweise": a note, the number of positions and the sum of the prices, computed by
formulas over the first worksheet; printed one page wide as well.

Only the standard library is used: python3 examples/make_template.py [OUTPUT]
"""

import pathlib
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
SML = "application/vnd.openxmlformats-officedocument.spreadsheetml."
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

HEADERS = ["Pos.", "Menge", "Sachnummer", "Benennung", "Benennung 2", "Norm", "Werkstoff",
           "Preis", "Masse"]
LAST_COLUMN = chr(ord("A") + len(HEADERS) - 1)
LABELS = {"A2": "Zeichnungsnummer:", "A3": "Benennung:", "F2": "bearbeitet von:",
          "F3": "bearbeitet am:"}
TITLE = "Stückliste"
NOTE = ("Die Positionen beginnen in Zeile 7 des Blattes \u00bbStückliste\u00ab; "
        "Zeile 6 trägt die Spaltenköpfe.")
COUNT_LABEL = "Anzahl Positionen:"
PRICE_SUM_LABEL = "Summe der Preise:"

# Cell formats (index in cellXfs).
DEFAULT, TITLE_STYLE, LABEL, HEADER, BORDERED, DATE, TEXT, PRICE, VALUE, MASS, SUM = range(11)


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Strings:
    """The shared string table, in order of first use."""

    def __init__(self):
        self.items = []

    def index(self, text):
        if text not in self.items:
            self.items.append(text)
        return self.items.index(text)

    def part(self):
        body = "".join(f"<si><t>{escape(t)}</t></si>" for t in self.items)
        return (f'{DECL}<sst xmlns="{MAIN}" count="{len(self.items)}" '
                f'uniqueCount="{len(self.items)}">{body}</sst>')


def cell(ref, style, strings=None, text=None, formula=None):
    if formula is not None:
        return f'<c r="{ref}" s="{style}"><f>{escape(formula)}</f></c>'
    if text is not None:
        return f'<c r="{ref}" s="{style}" t="s"><v>{strings.index(text)}</v></c>'
    return f'<c r="{ref}" s="{style}"/>'


def split_cells(cells):
    """The <c> elements of a row's markup, one text each."""
    return [c for c in cells.replace("<c ", "\0<c ").split("\0") if c]


def column_of(cell_xml):
    ref = cell_xml.split('r="', 1)[1].split('"', 1)[0]
    return "".join(ch for ch in ref if ch.isalpha())


def bom_sheet(strings):
    rows = {
        1: cell("A1", TITLE_STYLE, strings, TITLE),
        2: cell("A2", LABEL, strings, LABELS["A2"]) + cell("D2", VALUE) +
           cell("F2", LABEL, strings, LABELS["F2"]) + cell("G2", VALUE),
        3: cell("A3", LABEL, strings, LABELS["A3"]) + cell("D3", VALUE) +
           cell("F3", LABEL, strings, LABELS["F3"]) + cell("G3", DATE),
        4: cell("D4", VALUE),
        6: "".join(cell(f"{chr(ord('A') + i)}6", HEADER, strings, h) for i, h in enumerate(HEADERS)),
    }
    # The title area's other cells get the plain format, so that the columns' borders stop
    # below the title and the labels stand free.
    for r in range(1, 6):
        given = rows.get(r, "")
        for i in range(len(HEADERS)):
            ref = f"{chr(ord('A') + i)}{r}"
            if f'r="{ref}"' not in given:
                given += cell(ref, DEFAULT)
        rows[r] = "".join(sorted(split_cells(given), key=lambda c: column_of(c)))
    tall = ' ht="21" customHeight="1"'
    data = "".join(f'<row r="{r}" spans="1:{len(HEADERS)}"{tall if r == 1 else ""}>{cells}</row>'
                   for r, cells in sorted(rows.items()))
    widths = [(1, 6, BORDERED), (2, 8, BORDERED), (3, 16, TEXT), (4, 30, BORDERED),
              (5, 22, BORDERED), (6, 22, BORDERED), (7, 16, BORDERED), (8, 11, PRICE),
              (9, 10, MASS)]
    cols = "".join(f'<col min="{c}" max="{c}" width="{w}" style="{s}" customWidth="1"/>'
                   for c, w, s in widths)
    merged = [f"A1:{LAST_COLUMN}1", "A2:C2", "A3:C3"]
    merge_cells = "".join(f'<mergeCell ref="{ref}"/>' for ref in merged)
    return (f'{DECL}<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            f'<dimension ref="A1:{LAST_COLUMN}6"/>'
            '<sheetViews><sheetView tabSelected="1" workbookViewId="0">'
            '<pane ySplit="6" topLeftCell="A7" activePane="bottomLeft" state="frozen"/>'
            '<selection pane="bottomLeft" activeCell="A7" sqref="A7"/></sheetView></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15"/>'
            f"<cols>{cols}</cols><sheetData>{data}</sheetData>"
            f'<mergeCells count="{len(merged)}">{merge_cells}</mergeCells>'
            '<pageMargins left="0.6" right="0.6" top="0.8" bottom="0.8" header="0.3" footer="0.3"/>'
            '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
            '<headerFooter><oddFooter>&amp;L&amp;A&amp;RSeite &amp;P von &amp;N</oddFooter>'
            "</headerFooter></worksheet>")


def notes_sheet(strings):
    # The count of positions and the sum of the prices, over the first worksheet's columns.
    count = f"COUNT('{TITLE}'!A7:A10000)"
    price_sum = f"SUM('{TITLE}'!H7:H10000)"
    rows = (f'<row r="1">{cell("A1", LABEL, strings, "Hinweise zur Vorlage")}</row>'
            f'<row r="3">{cell("A3", DEFAULT, strings, NOTE)}</row>'
            f'<row r="5">{cell("A5", LABEL, strings, COUNT_LABEL)}'
            f'{cell("B5", DEFAULT, formula=count)}</row>'
            f'<row r="6">{cell("A6", LABEL, strings, PRICE_SUM_LABEL)}'
            f'{cell("B6", SUM, formula=price_sum)}</row>')
    return (f'{DECL}<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            '<sheetViews><sheetView workbookViewId="0"/></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15"/>'
            '<cols><col min="1" max="1" width="24" customWidth="1"/>'
            '<col min="2" max="2" width="14" customWidth="1"/></cols>'
            f"<sheetData>{rows}</sheetData>"
            '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
            '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
            "</worksheet>")


def styles():
    thin = '<left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/>'
    xfs = [
        '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>',
        '<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>',
        '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>',
        '<xf numFmtId="0" fontId="1" fillId="2" borderId="1" xfId="0" applyFont="1" '
        'applyFill="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center"/></xf>',
        '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>',
        '<xf numFmtId="164" fontId="0" fillId="0" borderId="2" xfId="0" applyNumberFormat="1" '
        'applyBorder="1" applyAlignment="1"><alignment horizontal="left"/></xf>',
        '<xf numFmtId="49" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" '
        'applyBorder="1"/>',
        '<xf numFmtId="4" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" '
        'applyBorder="1"/>',
        '<xf numFmtId="0" fontId="0" fillId="0" borderId="2" xfId="0" applyBorder="1"/>',
        '<xf numFmtId="165" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" '
        'applyBorder="1"/>',
        '<xf numFmtId="4" fontId="1" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" '
        'applyFont="1"/>',
    ]
    return (f'{DECL}<styleSheet xmlns="{MAIN}">'
            '<numFmts count="2"><numFmt numFmtId="164" formatCode="dd\\.mm\\.yyyy"/>'
            '<numFmt numFmtId="165" formatCode="#,##0.000"/></numFmts>'
            '<fonts count="3"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>'
            '<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font>'
            '<font><b/><sz val="14"/><name val="Calibri"/><family val="2"/></font></fonts>'
            '<fills count="3"><fill><patternFill patternType="none"/></fill>'
            '<fill><patternFill patternType="gray125"/></fill>'
            '<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/>'
            '<bgColor indexed="64"/></patternFill></fill></fills>'
            '<borders count="3"><border><left/><right/><top/><bottom/><diagonal/></border>'
            f"<border>{thin}<diagonal/></border>"
            '<border><left/><right/><top/><bottom style="thin"/><diagonal/></border></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
            f'</cellStyleXfs><cellXfs count="{len(xfs)}">{"".join(xfs)}</cellXfs>'
            '<cellStyles count="1"><cellStyle name="Standard" xfId="0" builtinId="0"/>'
            "</cellStyles></styleSheet>")


def workbook():
    quoted = f"'{TITLE}'"
    return (f'{DECL}<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<workbookPr defaultThemeVersion="124226"/>'
            '<bookViews><workbookView activeTab="0"/></bookViews>'
            f'<sheets><sheet name="{TITLE}" sheetId="1" r:id="rId1"/>'
            '<sheet name="Hinweise" sheetId="2" r:id="rId2"/></sheets>'
            "<definedNames>"
            f'<definedName name="_xlnm.Print_Area" localSheetId="0">{quoted}!$A$1:${LAST_COLUMN}$7'
            "</definedName>"
            f'<definedName name="_xlnm.Print_Titles" localSheetId="0">{quoted}!$6:$6'
            "</definedName></definedNames>"
            '<calcPr calcId="191029"/></workbook>')


def rels(body):
    return f'{DECL}<Relationships xmlns="{PKG_REL}">{body}</Relationships>'


def rel(rid, kind, target):
    return f'<Relationship Id="{rid}" Type="{REL}/{kind}" Target="{target}"/>'


def content_types():
    over = lambda part, kind: f'<Override PartName="{part}" ContentType="{kind}"/>'
    return (f'{DECL}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/'
            'vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' +
            over("/xl/workbook.xml", SML + "template.main+xml") +
            over("/xl/worksheets/sheet1.xml", SML + "worksheet+xml") +
            over("/xl/worksheets/sheet2.xml", SML + "worksheet+xml") +
            over("/xl/styles.xml", SML + "styles+xml") +
            over("/xl/sharedStrings.xml", SML + "sharedStrings+xml") +
            over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml") +
            over("/docProps/app.xml",
                 "application/vnd.openxmlformats-officedocument.extended-properties+xml") +
            "</Types>")


def core():
    return (f'{DECL}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/'
            'metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" '
            'xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            "<dc:title>Stückliste</dc:title><dc:creator>zelvant</dc:creator>"
            '<dcterms:created xsi:type="dcterms:W3CDTF">2026-01-01T00:00:00Z</dcterms:created>'
            "</cp:coreProperties>")


def app():
    return (f'{DECL}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
            'extended-properties"><Application>zelvant</Application></Properties>')


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).with_name("Stueckliste.xltx"))
    strings = Strings()
    sheet1 = bom_sheet(strings)
    sheet2 = notes_sheet(strings)
    parts = [
        ("[Content_Types].xml", content_types()),
        ("_rels/.rels", rels(rel("rId1", "officeDocument", "xl/workbook.xml") +
                             '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/'
                             'package/2006/relationships/metadata/core-properties" '
                             'Target="docProps/core.xml"/>' +
                             rel("rId3", "extended-properties", "docProps/app.xml"))),
        ("docProps/core.xml", core()),
        ("docProps/app.xml", app()),
        ("xl/workbook.xml", workbook()),
        ("xl/_rels/workbook.xml.rels", rels(rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                            rel("rId2", "worksheet", "worksheets/sheet2.xml") +
                                            rel("rId3", "styles", "styles.xml") +
                                            rel("rId4", "sharedStrings", "sharedStrings.xml"))),
        ("xl/styles.xml", styles()),
        ("xl/sharedStrings.xml", strings.part()),
        ("xl/worksheets/sheet1.xml", sheet1),
        ("xl/worksheets/sheet2.xml", sheet2),
    ]
    # A fixed time stamp, so that the file is the same on every run.
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in parts:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(info, text.encode("utf-8"))
    print(out)


if __name__ == "__main__":
    main()
