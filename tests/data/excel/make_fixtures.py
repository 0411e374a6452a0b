#!/usr/bin/env python3
"""Writes the workbook fixtures of the excel reader tests into this folder.

Run once after a change; the generated files are committed, the build does not run this.
Needs python3-openpyxl and python3-xlwt; the formula workbooks need ssconvert (Debian
package gnumeric), which computes and stores the formula results. Afterwards the expected
cell dumps (*.cells) are written with dump_cells.py.

  basic.xlsx / basic.xls        same content: texts, numbers, booleans, errors, sheet names
  formulas.xlsx / formulas.xls  formula cells with numeric, text, boolean and error results
  bad/*.xlsx                    damaged and hostile packages
  handmade.xlsx                 package details no office suite writes together: BOMs,
                                missing docProps, absolute and relative targets, inline
                                strings, rich and phonetic runs, cells without references,
                                a wrong <dimension>, a chart sheet
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (row, col, value): the same cells go into basic.xlsx and basic.xls.
LONG_TEXT = "".join("segment %04d; " % i for i in range(900))  # > 8 KiB: spans CONTINUE records
RESULTS = [
    (0, 0, "Test"), (0, 1, "Modulus"), (0, 2, "Hardness"), (0, 3, "Note"),
    (1, 1, "GPa"), (1, 2, "GPa"), (1, 3, "\u00b5m"),
    (2, 0, "1"), (2, 1, 0.25), (2, 2, -1.5), (2, 3, "Ünïcødé \u2713 \U0001d11e"),
    (3, 0, "2"), (3, 1, 1e20), (3, 2, 1.5e-07), (3, 3, "tab\there\nnew line"),
    (4, 0, "3"), (4, 1, 1.7976931348623157e308), (4, 2, 42), (4, 3, True),
    (5, 0, "4"), (5, 1, 0.1 + 0.2), (5, 2, -7), (5, 3, False),
    (6, 0, "5"), (6, 1, 123456789012345.0), (6, 2, 4.25), (6, 3, LONG_TEXT),
    (7, 0, "Mean"), (7, 1, 3.14159265358979), (7, 2, 2.5e-300), (7, 3, ""),
]
# Many distinct strings push the shared string table over several CONTINUE records.
TEST07 = [(0, 0, "Segment"), (0, 1, "Depth"), (0, 2, "Load")]
for r in range(1, 400):
    TEST07.append((r, 0, "marker %d %s" % (r, "x" * (r % 37))))
    TEST07.append((r, 1, r * 0.5))
    TEST07.append((r, 2, r * 1.25e-3))
SPARSE = [(2, 2, "first"), (4999, 200, 99.5), (3000, 7, "middle")]
ERRORS = [(0, 0, "#DIV/0!"), (0, 1, "#N/A"), (0, 2, "#VALUE!"), (0, 3, "#REF!"),
          (0, 4, "#NAME?"), (0, 5, "#NUM!"), (0, 6, "#NULL!")]
# Sheet order; "DATA" differs from "Data" only in case, which office suites refuse to write,
# so it is renamed after writing.
SHEETS = [("Results", RESULTS), ("Test 07", TEST07), ("Data", [(0, 0, "first Data")]),
          ("DATA-tmp", [(0, 0, "second DATA")]), ("Empty", []), ("Sparse", SPARSE),
          ("Errors", ERRORS)]
RENAMES = {"DATA-tmp": "DATA"}


def write_basic_xlsx(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, cells in SHEETS:
        ws = wb.create_sheet(name)
        for r, c, v in cells:
            ws.cell(row=r + 1, column=c + 1, value=v)
    wb.save(path)
    # openpyxl refuses names that differ only in case: patch the workbook part.
    with zipfile.ZipFile(path) as z:
        parts = {i: z.read(i.filename) for i in z.infolist()}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts.items():
            if info.filename == "xl/workbook.xml":
                for old, new in RENAMES.items():
                    data = data.replace(('name="%s"' % old).encode(), ('name="%s"' % new).encode())
            z.writestr(info, data)


ERROR_CODES = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D,
               "#NUM!": 0x24, "#N/A": 0x2A}


def write_basic_xls(path):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    for name, cells in SHEETS:
        ws = wb.add_sheet(name)
        for r, c, v in cells:
            if isinstance(v, str) and v.startswith("#") and name == "Errors":
                ws.row(r).set_cell_error(c, ERROR_CODES[v])
            else:
                ws.write(r, c, v)
        if name in RENAMES:
            ws.name = RENAMES[name]
    wb.save(path)


FORMULAS = [
    # column A: an input, column B: a formula on it, column C: what B should show
    ("=1/4", "0.25"), ("=A1*2+0.5", "1"), ("=PI()", "pi"), ("=1/0", "#DIV/0!"),
    ("=NA()", "#N/A"), ('="abc"&"def"', "abcdef"), ("=1>0", "TRUE"), ("=1<0", "FALSE"),
    ('=""', "empty text"), ("=SQRT(-1)", "#NUM!"), ('="x"+1', "#VALUE!"),
    ("=NOSUCHFUNCTION(1)", "#NAME?"), ("=LEN(\"hello\")", "5"), ("=2^0.5", "sqrt 2"),
    ('=CONCATENATE("µ","m")', "µm"), ("=10^-7", "1E-7"),
]


def write_formulas(xlsx_path, xls_path):
    import openpyxl
    if not shutil.which("ssconvert"):
        sys.exit("ssconvert (package gnumeric) is needed for the formula fixtures")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Formulas"
    for i, (formula, note) in enumerate(FORMULAS):
        ws.cell(row=i + 1, column=1, value=formula)
        ws.cell(row=i + 1, column=3, value=note)
    ws2 = wb.create_sheet("Refs")
    ws2["A1"] = 2.5
    ws2["B1"] = "=A1*4"
    ws2["C1"] = "=Formulas!A1+1"
    ws2["D1"] = '=IF(A1>2,"big","small")'
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.xlsx")
        wb.save(src)
        for out in (xlsx_path, xls_path):
            subprocess.run(["ssconvert", "--recalc", src, out], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


BOM = "\ufeff"
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def write_handmade_xlsx(path):
    parts = {}
    parts["[Content_Types].xml"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet3.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/chartsheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '</Types>')
    parts["_rels/.rels"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="/xl/workbook.xml"/>'
        '</Relationships>' % REL)
    # Workbook order differs from the part numbering; a chart sheet sits in between.
    parts["xl/workbook.xml"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>'
        '<sheet name="Inline" sheetId="1" r:id="rId2"/>'
        '<sheet name="Chart" sheetId="3" r:id="rId5"/>'
        '<sheet name="Shared" sheetId="2" r:id="rId1"/>'
        '<sheet name="Hidden" sheetId="4" state="hidden" r:id="rId6"/>'
        '</sheets></workbook>' % NS)
    parts["xl/_rels/workbook.xml.rels"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="{0}/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="{0}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
        '<Relationship Id="rId3" Type="{0}/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId5" Type="{0}/chartsheet" Target="chartsheets/sheet1.xml"/>'
        '<Relationship Id="rId6" Type="{0}/worksheet" Target="./worksheets/../worksheets/sheet3.xml"/>'
        '<Relationship Id="rId9" Type="{0}/hyperlink" Target="http://example.invalid/" TargetMode="External"/>'
        '</Relationships>'.format(REL))
    parts["xl/sharedStrings.xml"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?><sst %s count="99" uniqueCount="99">'
        '<si><t>plain</t></si>'
        '<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">text </t></r>'
        '<rPh sb="0" eb="1"><t>PHONETIC</t></rPh><phoneticPr fontId="1"/></si>'
        '<si><t>line_x000D_break</t></si>'
        '<si><t>&lt;&amp;&gt; \u00b5N</t></si>'
        '<si><t></t></si>'
        '</sst>' % NS)
    # Sheet "Shared": shared strings, numbers as writers emit them, a dimension that claims
    # a billion rows, cells without references.
    parts["xl/worksheets/sheet1.xml"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?><worksheet %s>'
        '<dimension ref="A1:XFD1000000000"/><sheetData>'
        '<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c>'
        '<c r="D2" t="s"><v>2</v></c><c r="E2" t="s"><v>3</v></c><c r="F2" t="s"><v>4</v></c></row>'
        '<row r="3"><c r="B3"><v>1E-007</v></c><c r="C3"><v>0.30000000000000004</v></c>'
        '<c r="D3" s="1"><v> 12.5 </v></c><c r="E3" s="2"/><c r="F3"><v>-2.5E+20</v></c></row>'
        '<row r="4"><c><v>1</v></c><c><v>2</v></c><c t="s"><v>0</v></c></row>'
        '<row><c r="C5"><v>5</v></c><c><v>6</v></c></row>'
        '</sheetData></worksheet>' % NS)
    # Sheet "Inline": inline strings, formula results stored as text, booleans, errors.
    parts["xl/worksheets/sheet2.xml"] = BOM + (
        '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><dimension ref="A1"/><sheetData>'
        '<row r="1"><c r="A1" t="inlineStr"><is><t>inline</t></is></c>'
        '<c r="B1" t="inlineStr"><is><r><t>in</t></r><r><t>line rich</t></r></is></c>'
        '<c r="C1" t="str"><f>CONCATENATE("a","b")</f><v>ab</v></c>'
        '<c r="D1" t="b"><f>1&gt;0</f><v>1</v></c><c r="E1" t="b"><v>0</v></c>'
        '<c r="F1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="G1"><f>1/4</f><v>0.25</v></c>'
        '<c r="H1" t="str"><f>""</f><v></v></c></row>'
        '</sheetData></worksheet>' % NS)
    parts["xl/worksheets/sheet3.xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>'
        '<row r="7"><c r="AA7"><v>7</v></c></row></sheetData></worksheet>' % NS)
    parts["xl/chartsheets/sheet1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?><chartsheet %s><sheetPr/></chartsheet>' % NS)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


def write_bad_xlsx(folder):
    """Damaged and hostile packages; each must fail with a clear message."""
    os.makedirs(folder, exist_ok=True)
    rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % REL)
    book = ('<?xml version="1.0"?><workbook %s><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
            '</sheets></workbook>' % NS)

    def package(name, sheet, extra=None, compress=zipfile.ZIP_DEFLATED):
        with zipfile.ZipFile(os.path.join(folder, name), "w", compress) as z:
            z.writestr("xl/workbook.xml", book)
            z.writestr("xl/_rels/workbook.xml.rels", rels)
            if sheet is not None:
                z.writestr("xl/worksheets/sheet1.xml", sheet)
            for part, text in (extra or {}).items():
                z.writestr(part, text)

    def sheet(cells):
        return '<?xml version="1.0"?><worksheet %s><sheetData>%s</sheetData></worksheet>' % (NS, cells)

    lol = "".join('<!ENTITY l%d "&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;">' % (i, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1) for i in range(1, 10))
    package("entity-expansion.xlsx", '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY l0 "lol">%s]>'
            '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&l9;</t></is></c></row>'
            '</sheetData></worksheet>' % (lol, NS))
    package("external-entity.xlsx", '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
            '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row>'
            '</sheetData></worksheet>' % NS)
    package("row-beyond-limit.xlsx", sheet('<row r="1000000000"><c><v>1</v></c></row>'))
    package("cell-beyond-limit.xlsx", sheet('<row r="1"><c r="A1048577"><v>1</v></c></row>'))
    package("column-beyond-limit.xlsx", sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
    package("bad-reference.xlsx", sheet('<row r="1"><c r="1A"><v>1</v></c></row>'))
    package("bad-number.xlsx", sheet('<row r="1"><c r="A1"><v>1.2.3</v></c></row>'))
    package("shared-index.xlsx", sheet('<row r="1"><c r="A1" t="s"><v>5</v></c></row>'))
    package("broken-xml.xlsx", sheet('<row r="1"><c r="A1"><v>1</v></row>'))
    package("missing-sheet-part.xlsx", None)
    # 64 MiB of blanks inside one sheet part: deflates about a thousandfold.
    bomb = sheet("") .replace("</sheetData>", " " * (64 << 20) + "</sheetData>")
    package("zip-bomb.xlsx", bomb)
    with open(os.path.join(HERE, "basic.xlsx"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])


def main():
    write_basic_xlsx(os.path.join(HERE, "basic.xlsx"))
    write_basic_xls(os.path.join(HERE, "basic.xls"))
    write_formulas(os.path.join(HERE, "formulas.xlsx"), os.path.join(HERE, "formulas.xls"))
    write_handmade_xlsx(os.path.join(HERE, "handmade.xlsx"))
    write_bad_xlsx(os.path.join(HERE, "bad"))
    dump = os.path.join(HERE, "dump_cells.py")
    # handmade.xlsx has its expected texts in the test itself.
    for name in ("basic.xls", "basic.xlsx", "formulas.xls", "formulas.xlsx"):
        subprocess.run([sys.executable, dump, os.path.join(HERE, name),
                        os.path.join(HERE, name + ".cells")], check=True)


if __name__ == "__main__":
    main()
