#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""docs/inspect-json.md against what `kurvato-cli inspect --json` prints: runs it on every
fixture (and on probes for the fields only rare files give) and checks that every field of
every kind of object it prints is documented, that every documented field is printed by some
file, and that the document's example has the fields the command prints for that example.

usage: inspectJsonDoc.py CLI DOC DATA_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

cli, doc_path, data = (os.path.abspath(a) for a in sys.argv[1:4])

# The document's sections and the kind of object each one's table describes.
SECTIONS = {
    "The object of one file": "file",
    "A table": "table",
    "A column": "column",
    "A unit": "unit",
    "A curve": "curve",
    "The channels of a curve": "channels",
    "A channel": "channel",
    "A runner-up": "runner-up",
    "A result": "result",
    "The series": "series",
    "A measurement sheet": "measurement sheet",
    "A result column": "result column",
    "The suggestion": "suggestion",
    "A range of lines": "lines",
}


def documented(text):
    fields, kind = {}, None
    for line in text.splitlines():
        if line.startswith("## "):
            kind = SECTIONS.get(line[3:].strip())
            if kind:
                fields[kind] = set()
        elif kind and line.startswith("| `"):
            fields[kind].update(re.findall(r"`([a-z_]+)`", line.split("|")[1]))
    return fields


def walk(files):
    seen = {}

    def note(kind, obj):
        seen.setdefault(kind, set()).update(obj.keys())

    def unit(u):
        if isinstance(u, dict):
            note("unit", u)

    for f in files:
        note("file", f)
        for r in f.get("lines", []):
            note("lines", r)
        for t in f.get("tables", []):
            note("table", t)
            for c in t["columns"]:
                note("column", c)
                unit(c.get("unit"))
        for c in f.get("curves", []):
            note("curve", c)
            note("channels", c["channels"])
            for ch in c["channels"].values():
                if ch:
                    note("channel", ch)
                    unit(ch.get("unit"))
                    if ch.get("runner_up"):
                        note("runner-up", ch["runner_up"])
            for r in c.get("results", []):
                note("result", r)
        s = f.get("series")
        if s:
            note("series", s)
            for m in s["measurement_sheets"]:
                note("measurement sheet", m)
            for v in s.values():
                if isinstance(v, dict):
                    note("result column", v)
                    unit(v.get("unit"))
        note("suggestion", f["suggestion"])
    return seen


def key_paths(value, prefix=""):
    if isinstance(value, dict):
        paths = set()
        for k, v in value.items():
            paths |= {prefix + "/" + k} | key_paths(v, prefix + "/" + k)
        return paths
    if isinstance(value, list):
        return set().union(*(key_paths(v, prefix + "[]") for v in value)) if value else set()
    return set()


def write_xlsx(path, names):
    """A workbook whose sheets all hold one small curve, named as given (names may repeat)."""
    ns = "http://schemas.openxmlformats.org"
    rows = [["Time (s)", "Load (mN)", "Depth (nm)"], [0, 0, 0], [1, 2, 3], [2, 4, 6], [3, 2, 5]]

    def cell(r, c, v):
        ref = "ABC"[c] + str(r + 1)
        if isinstance(v, str):
            return f'<c r="{ref}" t="inlineStr"><is><t>{v}</t></is></c>'
        return f'<c r="{ref}"><v>{v}</v></c>'

    sheet = "".join(f'<row r="{r + 1}">' + "".join(cell(r, c, v) for c, v in enumerate(row)) +
                    "</row>" for r, row in enumerate(rows))
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml",
                   f'<Types xmlns="{ns}/package/2006/content-types">'
                   f'<Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                   f'package.relationships+xml"/><Default Extension="xml" '
                   f'ContentType="application/xml"/></Types>')
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{ns}/package/2006/relationships"><Relationship '
                   f'Id="rId1" Type="{ns}/officeDocument/2006/relationships/officeDocument" '
                   f'Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<workbook xmlns="{ns}/spreadsheetml/2006/main" '
                   f'xmlns:r="{ns}/officeDocument/2006/relationships"><sheets>' +
                   "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                           for i, n in enumerate(names)) + "</sheets></workbook>")
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships xmlns="{ns}/package/2006/relationships">' +
                   "".join(f'<Relationship Id="rId{i + 1}" Type="{ns}/officeDocument/2006/'
                           f'relationships/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
                           for i in range(len(names))) + "</Relationships>")
        for i in range(len(names)):
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml",
                       f'<worksheet xmlns="{ns}/spreadsheetml/2006/main"><sheetData>{sheet}'
                       "</sheetData></worksheet>")


def main():
    doc = open(doc_path, encoding="utf-8").read()
    fields = documented(doc)
    missing_sections = set(SECTIONS.values()) - set(fields)
    failures = [f"no section for {kind}" for kind in sorted(missing_sections)]

    work = tempfile.mkdtemp()
    try:
        inputs = [os.path.join(root, name) for root, _, names in os.walk(data) for name in names
                  if name.rsplit(".", 1)[-1] in ("txt", "csv", "xlsx", "xls", "qvf")]
        # Probes: a name that is not UTF-8, curves side by side, two sheets of one name.
        indent = open(os.path.join(data, "cli", "indent.txt"), "rb").read()
        odd = os.path.join(work.encode(), b"probe-\xff.txt")
        open(odd, "wb").write(indent)
        side = os.path.join(work, "side.txt")
        open(side, "w").write("Time (s)\tLoad (mN)\tDepth (nm)\tTime (s)\tLoad (mN)\tDepth (nm)\n" +
                              "".join(f"{t}\t{l}\t{d}\t{t}\t{l}\t{d}\n"
                                      for t, l, d in [(0, 0, 0), (1, 2, 3), (2, 4, 6), (3, 2, 5)]))
        # A text line inside the data and a table of other columns: skipped and left-out lines.
        gaps = os.path.join(work, "gaps.txt")
        open(gaps, "w").write("Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t2\t3\nSegment 2\n" +
                              "2\t4\t6\n3\t2\t5\n\nE\tH\n200\t5\n")
        twin = os.path.join(work, "twin.xlsx")
        write_xlsx(twin, ["Test", "Test"])
        args = [cli.encode(), b"inspect", b"--json"] + [p.encode() for p in inputs] + \
               [odd, side.encode(), gaps.encode(), twin.encode()]
        run = subprocess.run(args, capture_output=True, env=dict(os.environ, LC_ALL="C"))
        if run.returncode not in (0, 1):
            print(run.stderr.decode(errors="replace"))
            return 1
        seen = walk(json.loads(run.stdout.decode("utf-8")))
        for kind in sorted(set(seen) | set(fields)):
            for field in sorted(seen.get(kind, set()) - fields.get(kind, set())):
                failures.append(f"{kind}: '{field}' is printed but not documented")
            for field in sorted(fields.get(kind, set()) - seen.get(kind, set())):
                failures.append(f"{kind}: '{field}' is documented but no file prints it")

        # The example: the fields the command prints for it, no more, no fewer.
        example = re.search(r"## Example\n(.*?)```json\n(.*?)```", doc, re.S)
        shutil.copy(os.path.join(data, "cli", "indent.txt"), os.path.join(work, "indent.txt"))
        actual = subprocess.run([cli, "inspect", "--json", "indent.txt"], cwd=work,
                                capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
        if not example:
            failures.append("no example")
        else:
            shown, printed = key_paths(json.loads(example.group(2))), key_paths(json.loads(actual.stdout))
            for path in sorted(printed - shown):
                failures.append(f"example: lacks {path}")
            for path in sorted(shown - printed):
                failures.append(f"example: shows {path}, which the command does not print")
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} difference(s) between {os.path.basename(doc_path)} and the output")
    return 1 if failures else 0


sys.exit(main())
