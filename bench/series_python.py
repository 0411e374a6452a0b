#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Series workbooks for bench/series_vs_python.sh: the writer of the test workbooks and the
same conversion written in Python (openpyxl for .xlsx, xlrd for .xls) as the yardstick.

  series_python.py make FILE.xlsx|FILE.xls SHEETS ROWS [DIGITS]
      A summary sheet "Results" (number, x, y, hardness, modulus per measurement) and sheets
      "Test 1" .. "Test SHEETS" of ROWS rows: time in s, load in mN, depth in nm and two
      further columns, numbers with full double precision, or rounded to DIGITS significant
      digits as instruments export them.
  series_python.py convert FILE.xlsx|FILE.xls
      For every row of "Results": the sheet "Test n", its time, load and depth columns scaled
      to s, N and m, written as "<FILE without extension> Test n.qvop" with the position,
      the point keys and the indenter section (CR LF lines, 15 significant digits).
"""
import os
import random
import sys


DIGITS = 0


def cell_value(rnd, row, col):
    v = row * 0.01 * (col + 1) + rnd.random()
    return float("%.*g" % (DIGITS, v)) if DIGITS else v


def make(path, sheets, rows):
    rnd = random.Random(42)
    summary = [[n, 0.5 * n, -0.25 * n, 2.0 + 0.01 * n, 150.0 + n] for n in range(1, sheets + 1)]
    if path.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.Workbook(write_only=True)
        res = book.create_sheet("Results")
        for r in summary:
            res.append(r)
        for n in range(1, sheets + 1):
            sheet = book.create_sheet("Test %d" % n)
            for r in range(rows):
                sheet.append([cell_value(rnd, r, c) for c in range(5)])
        book.save(path)
    else:
        import xlwt
        book = xlwt.Workbook()
        res = book.add_sheet("Results")
        for i, r in enumerate(summary):
            for c, v in enumerate(r):
                res.write(i, c, v)
        for n in range(1, sheets + 1):
            sheet = book.add_sheet("Test %d" % n)
            for r in range(rows):
                for c in range(5):
                    sheet.write(r, c, cell_value(rnd, r, c))
        book.save(path)


def fmt(v):
    return "%.15G" % v


def write_curve(path, x, y, time, load, depth):
    lines = ["[curve]", "point_count=%d" % len(load), "loadfactor=-3", "depthfactor=-9",
             "timefactor=0"]
    for i in range(len(load)):
        lines.append("load_%d=%s" % (i, fmt(load[i])))
        lines.append("depth_%d=%s" % (i, fmt(depth[i])))
        lines.append("time_%d=%s" % (i, fmt(time[i])))
    lines += ["x_pos=" + fmt(x), "y_pos=" + fmt(y), "", "[indenter]", "indenter_ny=0.07",
              "indenter_e_value=1141", "indenter_e_factor=9", "", ""]
    tmp = path + ".tmp"
    with open(tmp, "w", newline="") as f:
        f.write("\r\n".join(lines))
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def number(v):
    return v if isinstance(v, (int, float)) else 0.0


def convert(path):
    base = os.path.splitext(path)[0]
    if path.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        def rows_of(name):
            return [[number(v) for v in r] for r in book[name].iter_rows(values_only=True)]
        names = book.sheetnames
    else:
        import xlrd
        book = xlrd.open_workbook(path, on_demand=True)
        def rows_of(name):
            s = book.sheet_by_name(name)
            return [[number(v) for v in s.row_values(r)] for r in range(s.nrows)]
        names = book.sheet_names()
    for row in rows_of("Results"):
        n = int(round(row[0]))
        if n == 0:
            continue
        name = "Test %d" % n
        if name not in names:
            sys.exit("no sheet " + name)
        data = rows_of(name)
        write_curve("%s Test %d.qvop" % (base, n), row[1], row[2], [r[0] for r in data],
                    [r[1] for r in data], [r[2] for r in data])


if __name__ == "__main__":
    if sys.argv[1] == "make":
        DIGITS = int(sys.argv[5]) if len(sys.argv) > 5 else 0
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        convert(sys.argv[2])
