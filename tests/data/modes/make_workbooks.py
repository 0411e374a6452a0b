#!/usr/bin/python3
"""Writes the small workbooks the conversion mode tests read.

Run from this folder: /usr/bin/python3 make_workbooks.py  (needs python3-openpyxl and python3-xlwt).
The outputs are committed; the tests do not run this script.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_workbooks import xls, xlsx  # noqa: E402

# One indentation curve: time [s], load [mN], depth [nm]; a title row, a zero row and
# negative depths before contact.
INDENT = [
    ["Time (s)", "Load (mN)", "Depth (nm)"],
    [0, 0, 0],
    [0.5, 0.001, -2.5],
    [1, 0.25, 0],
    [1.5, 1.5, 42.125],
    [2, 3.75, 120.5],
    [2.5, 2, 90.25],
]
# A second sheet that must never be read.
OTHER = [["ignored"], [99, 99, 99]]

xlsx("indent_single.xlsx", [("Curve", INDENT), ("Other", OTHER)])
xls("indent_single.xls", [("Curve", INDENT), ("Other", OTHER)])

# Indentation series: key cells "Test", 1, empty, 2.5 (-> 2), 3.5 (-> 4); x, y in µm,
# hardness and modulus in GPa. Sheet "Test 002" is zero-padded as real instruments write it.
RESULTS = [
    ["Test", "X", "Y", "Hardness", "Modulus"],
    [1, 10, 20, 2.5, 200],
    [None, None, None, None, None],
    [2.5, 11, 21, 3, 210],
    [3.5, 12.5, -22, 4, 220],
]


def curve(scale):
    return [["Time (s)", "Load (mN)", "Depth (nm)"]] + [
        [t * 0.5, round(t * scale, 6), round(t * 10 * scale, 6)] for t in range(1, 6)
    ]


xlsx("indent_series.xlsx", [("Results", RESULTS), ("Test 1", curve(1)), ("Test 002", curve(2)),
                            ("Test 4", curve(4))])
xlsx("indent_series_missing.xlsx", [("Results", RESULTS), ("Test 1", curve(1))])
xlsx("indent_series_empty.xlsx", [("Results", [["Test", "X"], ["Mean", 1]]), ("Test 1", curve(1))])
# A summary sheet with 10,000 empty rows before its only measurement row.
xlsx("indent_series_sparse.xlsx",
     [("Results", [["Test"]] + [[None]] * 10000 + [[1, 5, 6, 2, 100]]), ("Test 1", curve(1))])

# Indentation series with one text file per row (first sheet, first row is a heading).
xlsx("indent_series_text.xlsx", [("Summary", [
    ["Name", "X", "Y", "Hardness", "Modulus"],
    ["probe 1", 1, 2, 2.5, 200],
    ["probe/2", 3, 4, 3.5, 210],
])])
xlsx("indent_series_text_missing.xlsx", [("Summary", [
    ["Name", "X", "Y", "Hardness", "Modulus"],
    ["probe 1", 1, 2, 2.5, 200],
    ["probe 3", 3, 4, 3.5, 210],
])])
# Only the heading row: no measurement at all.
xlsx("indent_series_text_empty.xlsx", [("Summary", [["Name", "X", "Y", "Hardness", "Modulus"]])])

# Scratch: normal load [mN], lateral load [mN], penetration depth [nm], path [µm], post scan [nm].
SCRATCH = [["Fn", "Ft", "Pd", "X", "Ps"]] + [
    [i * 1.5, i * 0.25, i * 12.5, i * 10, i * 2.5] for i in range(0, 5)
]
xlsx("scratch_single.xlsx", [("Scratch", SCRATCH), ("Other", OTHER)])
xls("scratch_single.xls", [("Scratch", SCRATCH), ("Other", OTHER)])
# Series: key cells title, 1, 2, 3, 9; sheets Test 01, Test 2, Test 003; 9 has no sheet.
xlsx("scratch_series.xlsx", [
    ("results", [["No"], [1], [2], [3], [9]]),
    ("Test 01", SCRATCH), ("Test 2", SCRATCH[:3]), ("Test 003", SCRATCH[:2]),
])
xlsx("scratch_series_none.xlsx", [("Results", [["No"], [9]]), ("Test 1", SCRATCH)])
xlsx("scratch_no_summary.xlsx", [("Test 1", SCRATCH)])
