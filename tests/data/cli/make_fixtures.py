#!/usr/bin/env python3
"""Writes the workbooks of the command-line tests into this folder.

Run from this folder after a change: python3 make_fixtures.py (needs python3-openpyxl).
The workbooks are committed; the build and the tests do not run this script. The column
layout matches kvt.ini here: indentation time, load [mN], depth [nm] in columns 1 to 3;
scratch path [um], normal load [mN], depth [nm], lateral load [mN], post scan [nm] in
columns 1 to 5; summary rows key, x, y [um], hardness [GPa], modulus [GPa].
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import fixture_workbooks  # noqa: E402


def xlsx(name, sheets):
    fixture_workbooks.xlsx(name, sheets, fixture_workbooks.STAMP)


# The same curve as indent.txt: a title row, an all-zero row, a negative depth before contact.
INDENT = [
    ["Time (s)", "Load (mN)", "Depth (nm)"],
    [0, 0, 0],
    [0.5, 0.001, -2.5],
    [1, 0.25, 0],
    [1.5, 1.5, 42.125],
    [2, 3.75, 120.5],
    [2.5, 2, 90.25],
]
# Must never be read: the single-sheet modes take the first sheet only.
OTHER = [["ignored"], [99, 99, 99, 99, 99]]

xlsx("indent_single.xlsx", [("Curve", INDENT), ("Other", OTHER)])


def indent_curve(scale):
    return [["Time (s)", "Load (mN)", "Depth (nm)"]] + [
        [t * 0.5, t * scale, t * 10 * scale] for t in range(1, 4)
    ]


# A heading row (key 0, skipped), then tests 1 and 2 with their positions and results.
xlsx("indent_series.xlsx", [
    ("Results", [["Test", "X", "Y", "Hardness", "Modulus"],
                 [1, 10, 20, 2.5, 200],
                 [2, 11, -21, 3, 210]]),
    ("Test 1", indent_curve(1)),
    ("Test 2", indent_curve(2)),
])

# Summary on the first sheet; each row names a text file beside the workbook
# ("probe 1" -> probe_1.txt, "probe/2" -> probe_2.txt).
xlsx("indent_series_text.xlsx", [("Summary", [
    ["Name", "X", "Y", "Hardness", "Modulus"],
    ["probe 1", 1, 2, 2.5, 200],
    ["probe/2", 3, 4, 3.5, 210],
])])
# The same summary with its heading row only: no measurement at all.
xlsx("indent_series_text_empty.xlsx", [("Summary", [["Name", "X", "Y", "Hardness", "Modulus"]])])

SCRATCH = [
    ["Path (um)", "Normal (mN)", "Depth (nm)", "Lateral (mN)", "Post scan (nm)"],
    [0, 1, 12, 0.25, 5],
    [50, 2.5, 48.5, 0.75, 20.25],
    [100, 10, 130, 3.125, -1.5],
]
xlsx("scratch_single.xlsx", [("Scratch", SCRATCH), ("Other", OTHER)])


def scratch_curve(scale):
    return [SCRATCH[0]] + [[p * 25, p * scale, p * 20 * scale, p * 0.5 * scale, p * 4]
                           for p in range(0, 3)]


# Sheet names as instruments write them: zero-padded and plain.
xlsx("scratch_series.xlsx", [
    ("Results", [["Test"], [1], [2]]),
    ("Test 01", scratch_curve(1)),
    ("Test 2", scratch_curve(3)),
])
