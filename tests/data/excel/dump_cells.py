#!/usr/bin/env python3
"""Dumps every cell of a workbook as an independent reader sees it.

.xls files are read with xlrd, .xlsx files with openpyxl (stored formula results, never
recalculated). Output, one line each:
  S<TAB>sheet name                 a worksheet, in workbook order
  row<TAB>col<TAB>kind<TAB>value    a cell with a value (0-based row and column)
kind is N (number, repr of the float), T (text), B (TRUE/FALSE) or E (error text). Texts escape
backslash, tab, CR and LF as \\\\, \\t, \\r, \\n. Empty texts are left out.

Usage: dump_cells.py WORKBOOK [OUTPUT]
"""
import sys


def esc(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


def dump_xls(path, out):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=False, on_demand=False)
    for sheet in book.sheets():
        out.append("S\t" + esc(sheet.name))
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                t = cell.ctype
                if t == xlrd.XL_CELL_TEXT:
                    if cell.value != "":
                        out.append("%d\t%d\tT\t%s" % (r, c, esc(cell.value)))
                elif t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    out.append("%d\t%d\tN\t%r" % (r, c, float(cell.value)))
                elif t == xlrd.XL_CELL_BOOLEAN:
                    out.append("%d\t%d\tB\t%s" % (r, c, "TRUE" if cell.value else "FALSE"))
                elif t == xlrd.XL_CELL_ERROR:
                    out.append("%d\t%d\tE\t%s" % (r, c, xlrd.error_text_from_code[cell.value]))


def dump_xlsx(path, out):
    import datetime
    import openpyxl
    from openpyxl.utils.datetime import to_excel
    import zipfile
    import xml.etree.ElementTree as ET
    book = openpyxl.load_workbook(path, data_only=True, read_only=False)
    # openpyxl renames sheets whose names differ only in case; take the stored names.
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/workbook.xml"))
    stored = [e.get("name") for e in root.iter() if e.tag.endswith("}sheet")]
    for sheet in book.worksheets:
        title = sheet.title
        if len(stored) == len(book.sheetnames):
            title = stored[book.sheetnames.index(sheet.title)]
        out.append("S\t" + esc(title))
        for row in sheet.iter_rows():
            for cell in row:
                v = cell.value
                if v is None:
                    continue
                r, c = cell.row - 1, cell.column - 1
                if cell.data_type == "e":
                    out.append("%d\t%d\tE\t%s" % (r, c, v))
                elif isinstance(v, bool):
                    out.append("%d\t%d\tB\t%s" % (r, c, "TRUE" if v else "FALSE"))
                elif isinstance(v, (int, float)):
                    if v in (float("inf"), float("-inf")):
                        # openpyxl stores the largest double with 16 digits, which reads
                        # back as infinity; what was meant is the largest double.
                        v = 1.7976931348623157e308 if v > 0 else -1.7976931348623157e308
                    out.append("%d\t%d\tN\t%r" % (r, c, float(v)))
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                    out.append("%d\t%d\tN\t%r" % (r, c, float(to_excel(v))))
                elif v != "":
                    out.append("%d\t%d\tT\t%s" % (r, c, esc(str(v))))


def main():
    path = sys.argv[1]
    out = []
    if path.lower().endswith(".xls"):
        dump_xls(path, out)
    else:
        dump_xlsx(path, out)
    text = "\n".join(out) + "\n"
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
