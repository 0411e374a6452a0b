#!/usr/bin/env python3
"""Writes the workbooks of the inspection tests into this folder.

Run from this folder after a change: python3 make_fixtures.py (needs python3-openpyxl).
The workbooks are committed; the build and the tests do not run this script.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import fixture_workbooks  # noqa: E402


def xlsx(name, sheets):
    fixture_workbooks.xlsx(name, sheets, fixture_workbooks.STAMP)


CURVE_TITLES = ["Segment", "Depth", "Load", "Time"]
CURVE_UNITS = [None, "nm", "mN", "s"]

# A series: summary with reduced modulus, hardness and positions (units row, micro as
# double-encoded UTF-8), a measurement sheet with a suffix, one without data rows, and an input
# sheet whose name holds "Test ".
xlsx("tagged_series.xlsx", [
    ("Results", [
        ["Test", "Er", "H", "X Position", "Y Position", "Temperature"],
        [None, "GPa", "GPa", "\u00c2\u00b5m", "\u00c2\u00b5m", "C"],
        [1, 180.5, 9.5, 10, 20, 25.1],
        ["2", 181.5, 9.6, 11, 21, 25.2],
        [3, 182.5, 9.7, 12, 22, 25.3],
        ["Mean", 181.5, 9.6, None, None, 25.2],
    ]),
    ("Pre-Test Inputs", [["Test", "Target Load"], [None, "mN"], [1, 10], [2, 10], [3, 10]]),
    ("Test 001", [CURVE_TITLES, CURVE_UNITS,
                  ["Surface Marker", 0, 0, 0], [None, 10, 1, 1], [None, 20, 2, 2],
                  ["END"]]),
    ("Test 002 Tagged", [CURVE_TITLES, CURVE_UNITS, [None, 5, 1.5, 0], [None, 15, 3.5, 1]]),
    ("Test 003", [CURVE_TITLES, CURVE_UNITS]),
])

# Measurement sheets without a summary sheet; one sheet with a default name, one empty sheet.
xlsx("measurement_sheets.xlsx", [
    ("Test 004", [CURVE_TITLES, CURVE_UNITS, [None, 1, 0.1, 0], [None, 2, 0.2, 1],
                  [None, 3, 0.3, 2]]),
    ("Feuil1", [CURVE_TITLES, CURVE_UNITS, [None, 4, 0.4, 0], [None, 5, 0.5, 1]]),
    ("Feuil2", []),
])

# Curves stacked on one sheet, two empty rows between them, the time starting again; a note
# in a far column of the title row.
xlsx("stacked_curves.xlsx", [
    ("Load-Depth Curves", [
        ["Depth [nm]", "Load [mN]", "Sampling time [sec.]", None, None, None, "Note: 3 curves"],
        [1, 0.1, 0], [2, 0.2, 0.05], [3, 0.3, 0.1],
        None, None,
        [1.5, 0.1, 0], [2.5, 0.2, 0.05],
        None, None,
        [1.2, 0.1, 0], [2.2, 0.2, 0.05], [3.2, 0.3, 0.1], [4.2, 0.4, 0.15],
    ]),
    ("Processed", [["Depth 1", "Load 1", "Depth 2", "Load 2"]]),
])
