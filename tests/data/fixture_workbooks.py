"""Workbook writers shared by the fixture scripts in the folders below.

A sheet is (title, rows); a row is a list of cell values (None: an empty cell) or None for an
empty row. Rows and columns count from 1 in the workbook as in the lists.
"""
import datetime

# Fixed document times, so that a re-run gives the same bytes apart from zip metadata.
STAMP = datetime.datetime(2024, 1, 1)


def xlsx(name, sheets, stamp=None):
    """Writes an .xlsx workbook; with stamp, its document times are set to it."""
    import openpyxl
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    if stamp is not None:
        wb.properties.created = stamp
        wb.properties.modified = stamp
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row or [], start=1):
                if value is not None:
                    ws.cell(row=r, column=c, value=value)
    wb.save(name)


def xls(name, sheets):
    """Writes a BIFF8 .xls workbook (needs python3-xlwt)."""
    import xlwt
    wb = xlwt.Workbook()
    for title, rows in sheets:
        ws = wb.add_sheet(title)
        for r, row in enumerate(rows):
            for c, value in enumerate(row or []):
                if value is not None:
                    ws.write(r, c, value)
    wb.save(name)
