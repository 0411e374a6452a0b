#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A corpus of synthetic exports that tests whether detection generalises.

A few model curves (indentation: load rising to a maximum, held and falling back with the depth;
scratch: a path running one way while the normal force ramps) are rendered in many variants:
language of the titles x unit style x separator x decimal mark x encoding x header style x layout.
The right answer of each file is known when it is rendered: the measurement, the columns, the
number of curves and the largest load and depth (scratch: normal force and path) of each curve.
Each file is inspected (`kurvato-cli inspect --json`) and converted (`kurvato-cli --auto`), and
both are checked against that answer. Files whose evidence is undecided or too weak (two loads
alike, units alone without an indentation's shape, plot axes without units) must be refused, and
the refusal must name what is missing in this file (its candidate columns, the modes that read
it). Further shapes: ties of one dimension that only the data break (a noise force, a gap, an
absolute stage position), workbooks whose sheets state their columns in their own units and
order, a summary naming its sheets by their own names, a mean sheet beside the measurements, a
sheet whose load holds.

usage: generated_exports.py KURVATO_CLI [--keep DIR]
Exit status 0 when every file passes; the failures are listed otherwise.
"""
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

# Titles of the channels, per language: time, load, depth; scratch: normal force, lateral force,
# path, penetration depth.
LANGUAGES = {
    "en": ("Time", "Load", "Depth", "Normal Force", "Lateral Force", "Scratch Distance",
           "Penetration Depth"),
    "de": ("Zeit", "Kraft", "Eindringtiefe", "Normalkraft", "Tangentialkraft", "Ritzweg",
           "Eindringtiefe"),
    "fr": ("Temps", "Charge", "Profondeur", "Force normale", "Force tangentielle", "Distance",
           "Profondeur de pénétration"),
    "es": ("Tiempo", "Carga", "Profundidad", "Fuerza normal", "Fuerza tangencial", "Distancia",
           "Profundidad de penetración"),
    "it": ("Tempo", "Carico", "Profondità", "Forza normale", "Forza tangenziale", "Distanza",
           "Profondità di penetrazione"),
    "pt": ("Tempo", "Força", "Profundidade", "Força normal", "Força tangencial", "Distância",
           "Profundidade de penetração"),
    "zh": ("时间", "载荷", "深度", "法向力", "切向力", "划痕距离", "压入深度"),
    "ja": ("時間", "荷重", "変位", "垂直荷重", "摩擦力", "距離", "押込み深さ"),
    # Symbols of instrument software.
    "sym": ("t", "F", "h", "Fn", "Ft", "X", "Pd"),
    # Names no word list holds: only the units tell force, length and time.
    "units": ("Kanal C", "Kanal A", "Kanal B", None, None, None, None),
}
# Scratch-force symbols in a file that says it is an indentation: an indentation.
FNPD = ("t", "Fn", "Pd")

FORCE_UNITS = {"N": 1.0, "mN": 1e-3, "µN": 1e-6, "nN": 1e-9}
LENGTH_UNITS = {"mm": 1e-3, "µm": 1e-6, "nm": 1e-9}
TIME_UNITS = {"s": 1.0, "ms": 1e-3}


def indentation_model(points, max_load, max_depth, shift):
    """Load (N), depth (m) and time (s): loading, a hold, unloading to a residual depth."""
    rows = []
    load_n, hold_n = points * 2 // 5, points // 5
    for i in range(points):
        if i < load_n:
            f = (i / load_n) ** 1.5
            depth = max_depth * (i / load_n)
        elif i < load_n + hold_n:
            f = 1.0
            depth = max_depth * (1 + 0.02 * (i - load_n) / hold_n)
        else:
            k = (i - load_n - hold_n) / max(1, points - load_n - hold_n - 1)
            f = 1 - k
            depth = max_depth * 1.02 * (1 - 0.6 * k ** 0.7)
        rows.append((shift + i * 0.25, max_load * f, depth))
    return rows


def scratch_model(points, max_force, length):
    """Normal force (N), lateral force (N), path (m), penetration depth (m), time (s)."""
    rows = []
    for i in range(points):
        k = i / (points - 1)
        normal = max_force * (0.02 + 0.98 * k)
        rows.append((i * 0.5, normal, 0.3 * normal, length * k, 2e-6 * k))
    return rows


MODELS = [
    lambda: indentation_model(61, 0.0123, 812e-9, 0.0),
    lambda: indentation_model(47, 0.0307, 1.46e-6, 0.0),
    lambda: indentation_model(83, 0.00451, 403e-9, 0.0),
]


def vhash(variant):
    """A number of the variant that is the same from run to run."""
    return zlib.crc32(repr(variant).encode("utf-8"))


def number(value, decimal):
    text = f"{value:.6g}"
    return text.replace(".", ",") if decimal == "," else text


def units_text(unit, micro):
    return unit.replace("µ", "u") if micro == "u" else unit


class Rendered:
    def __init__(self):
        self.lines = []        # text lines
        self.curves = []       # per curve: (max load N, max depth m) or scratch (normal, path)
        self.lengths = []      # points per curve
        self.mode = "indentation"
        self.load_column = 0
        self.depth_column = 0
        self.results = False   # every curve states its results


def title_cells(names, units, style, micro):
    """Titles with their units in the style asked; a units line where the style says so."""
    titles, unit_line = [], None
    for name, unit in zip(names, units):
        u = units_text(unit, micro)
        if style == "paren":
            titles.append(f"{name} ({u})")
        elif style == "bracket":
            titles.append(f"{name} [{u}]")
        elif style == "underscore":
            titles.append(f"{name}_{u}")
        elif style == "slash":
            titles.append(f"{name}/{u}")
        elif style == "brace":
            titles.append(f"{name} {{{u}}}")
        else:
            titles.append(name)
    if style in ("line", "bracketline"):
        unit_line = [f"[{units_text(u, micro)}]" if style == "bracketline" else units_text(u, micro)
                     for u in units]
    return titles, unit_line


def join(cells, separator, widths=None):
    if separator != " ":
        return separator.join(cells)
    return "".join(c.rjust(w) for c, w in zip(cells, widths))


def render(variant):
    """The text of one export and its answer."""
    lang, style, separator, decimal, header, layout, extra, micro = variant
    r = Rendered()
    force_unit = ["mN", "µN", "nN", "N"][vhash(variant) % 4]
    length_unit = ["nm", "µm"][vhash(variant) // 4 % 2]
    time_unit = "s"
    fu, lu, tu = FORCE_UNITS[force_unit], LENGTH_UNITS[length_unit], TIME_UNITS[time_unit]
    header_lines = []
    if header == "plain":
        header_lines = ["Indentation export", "Sample: fused silica", "Date: 2024-11-04 16:59:17", ""]
    names = LANGUAGES[lang][:3] if lang != "fnpd" else FNPD
    if lang == "fnpd":
        header_lines = ["Indentation", "Operator: A"]
    # Channel order varies with the layout: the depth first, or the time last.
    data_rows, columns = [], []
    if layout in ("single", "emptylines", "restarts", "counter", "blocks"):
        order = [0, 1, 2] if vhash(variant) % 3 else [2, 1, 0]
        cols_names = [names[k] for k in order]
        cols_units = [(time_unit, force_unit, length_unit)[k] for k in order]
        scale = [(tu, fu, lu)[k] for k in order]
        if extra:
            # A raw load beside the load on the sample; the sample's load must be chosen.
            cols_names.append("Raw " + names[1] if lang not in ("zh", "ja") else "Raw")
            cols_units.append(force_unit)
            scale.append(fu)
        counter = layout == "counter"
        if counter:
            cols_names.insert(0, "Test No")
            cols_units.insert(0, "")
            scale.insert(0, 1.0)
        models = [MODELS[0]()] if layout == "single" else [m() for m in MODELS]
        r.load_column = cols_names.index(names[1]) + 1
        r.depth_column = cols_names.index(names[2]) + 1
        blocks = []
        time_on = 0.0
        for index, model in enumerate(models):
            rows = []
            for t, load, depth in model:
                values = [(t, load, depth)[k] for k in order]
                if layout == "counter":
                    values[order.index(0)] = t + time_on
                if extra:
                    values.append(load * 1.25 + 1e-4)
                texts = [number(v / s, decimal) for v, s in zip(values, scale[1:] if counter else scale)]
                if counter:
                    texts.insert(0, str(index + 1))
                rows.append(texts)
            time_on += model[-1][0] + 1.0
            # The answer from the numbers as written.
            parse = lambda text: float(text.replace(",", "."))
            li = r.load_column - 1
            di = r.depth_column - 1
            r.curves.append((max(parse(x[li]) * fu for x in rows), max(parse(x[di]) * lu for x in rows)))
            r.lengths.append(len(rows))
            blocks.append(rows)
        titles, unit_line = title_cells(cols_names, cols_units, style, micro)
        if counter:
            titles[0] = "Test No"
            if unit_line:
                unit_line[0] = "[#]" if style == "bracketline" else "#"
        columns = (titles, unit_line)
        data = []
        for index, rows in enumerate(blocks):
            if layout == "blocks":
                data.append(("block", index))
            data.extend(rows)
            if layout == "emptylines" and index + 1 < len(blocks):
                data.append(None)
        data_rows = data
        r.results = layout == "blocks"
    elif layout == "pairs":
        # Depth and load per specimen side by side, no time; the shorter curves padded by
        # repeating their last row.
        models = [m() for m in MODELS]
        longest = max(len(m) for m in models)
        cols_names, cols_units = [], []
        for k in range(len(models)):
            # Numbered after the channel's name, or the specimen's name first.
            if vhash(variant) % 2:
                cols_names += [f"{names[2]} {k + 1}", f"{names[1]} {k + 1}"]
            else:
                cols_names += [f"S{k + 1} {names[2]}", f"S{k + 1} {names[1]}"]
            cols_units += [length_unit, force_unit]
        r.load_column, r.depth_column = 2, 1
        data_rows = []
        for i in range(longest):
            cells = []
            for m in models:
                t, load, depth = m[min(i, len(m) - 1)]
                cells += [number(depth / lu, decimal), number(load / fu, decimal)]
            data_rows.append(cells)
        for k, m in enumerate(models):
            col = [float(row[2 * k].replace(",", ".")) * lu for row in data_rows[: len(m)]]
            lod = [float(row[2 * k + 1].replace(",", ".")) * fu for row in data_rows[: len(m)]]
            r.curves.append((max(lod), max(col)))
            r.lengths.append(len(m))
        columns = title_cells(cols_names, cols_units, style, micro)
    elif layout == "scratch":
        r.mode = "scratch"
        n_force, n_lateral, n_path, n_pen = LANGUAGES[lang][3:7]
        model = scratch_model(73, 4.5, 2.4e-3)
        cols_names = [names[0], n_path, n_force, n_lateral, n_pen]
        path_unit = "mm"
        cols_units = [time_unit, path_unit, force_unit, force_unit, length_unit]
        scale = [tu, LENGTH_UNITS[path_unit], fu, fu, lu]
        data_rows = []
        for t, normal, lateral, path, pen in model:
            values = (t, path, normal, lateral, pen)
            data_rows.append([number(v / s, decimal) for v, s in zip(values, scale)])
        r.load_column, r.depth_column = 3, 5
        r.curves.append((max(float(x[2].replace(",", ".")) * fu for x in data_rows),
                         max(float(x[1].replace(",", ".")) * LENGTH_UNITS[path_unit] for x in data_rows)))
        r.lengths.append(len(model))
        columns = title_cells(cols_names, cols_units, style, micro)
        header_lines = ["Scratch test", ""] if header == "plain" else header_lines

    titles, unit_line = columns
    plain_rows = [row for row in data_rows if isinstance(row, list)]
    widths = None
    if separator == " ":
        # Right-aligned fixed-width columns: lines start with blanks, which the conversion
        # counts as an empty first column.
        r.load_column += 1
        r.depth_column += 1
        widths = []
        for c in range(len(titles)):
            cells = [titles[c]] + ([unit_line[c]] if unit_line else []) + [row[c] for row in plain_rows]
            widths.append(max(len(x) for x in cells) + 3)
    marker = {"slash": "// ", "hash": "# "}.get(header, "")
    lines = list(header_lines)
    if marker:
        lines = [marker.strip() + " " + "=" * 40, marker + "2024-11-04, 16:59:17"]
        lines += [marker + h for h in header_lines if h]

    def table_head():
        out = [marker + join(titles, separator, widths)]
        if unit_line:
            out.append(marker + join(unit_line, separator, widths))
        if marker:
            out.append(marker.strip() + " " + "=" * 40)
        return out

    if layout != "blocks":
        lines += table_head()
    for row in data_rows:
        if row is None:
            lines.append("")
        elif isinstance(row, tuple):
            index = row[1]
            if index > 0:
                lines.append("")
            hit, eit = 42.484 + index, 120.5 + index
            form = vhash(variant) % 3
            lines.append(f"Indent {index + 1}")
            if form == 0:
                lines += [f"HIT=\t{hit}\tMPa", f"EIT=\t{eit}\tGPa"]
            elif form == 1:
                lines += [f"HIT = {hit} MPa", f"EIT = {eit} GPa"]
            else:
                lines += [f"HIT\t{hit}\tMPa", f"EIT\t{eit}\tGPa"]
            lines += table_head()
        else:
            lines.append(join(row, separator, widths))
    if layout == "single" and vhash(variant) % 2:
        # Lines below the table (a summary row as wide as the table, or results in words) are
        # no part of the curve: the curve keeps its points and its maxima.
        if vhash(variant) // 2 % 2:
            top = [max(float(row[c].replace(",", ".")) for row in plain_rows)
                   for c in range(len(titles))]
            lines += ["", join(["Max"] + [number(v, decimal) for v in top[1:]], separator, widths)]
        else:
            lines += ["", "Results", f"Maximum load: {r.curves[0][0] * 1e3:.4g} mN",
                      f"Maximum depth: {r.curves[0][1] * 1e9:.4g} nm"]
    r.lines = lines
    return r


def encode(text, encoding):
    if encoding == "utf-8":
        return text.encode("utf-8")
    if encoding == "utf-8-bom":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if encoding == "utf-16":
        return text.encode("utf-16")  # with a byte-order mark
    return text.encode("cp1252")


def variants():
    langs = [l for l in LANGUAGES] + ["fnpd"]
    styles = ["paren", "bracket", "underscore", "line", "bracketline", "slash", "brace"]
    separators = ["\t", ";", ",", " "]
    layouts = ["single", "emptylines", "restarts", "counter", "pairs", "blocks", "scratch"]
    headers = ["none", "plain", "slash", "hash"]
    encodings = ["utf-8", "utf-8-bom", "cp1252", "utf-16"]
    n = 0
    for lang, layout, style, separator in itertools.product(langs, layouts, styles, separators):
        if layout == "scratch" and lang in ("units", "fnpd"):
            continue
        # Stacked with the time starting again, without empty lines: fewer variants suffice.
        if layout == "restarts" and style in ("underscore", "bracketline"):
            continue
        if lang == "fnpd" and layout != "single":
            continue
        if separator == " " and style == "underscore":
            continue
        # Units after a slash or in braces: one measurement of each kind suffices.
        if style in ("slash", "brace") and layout not in ("single", "scratch"):
            continue
        # After a name no list holds a slash may be part of a unit ("Stiffness S/m"): no unit
        # is read there (see the refusals).
        if style == "slash" and lang == "units":
            continue
        n += 1
        decimal = "," if separator != "," and n % 3 == 0 else "."
        header = headers[n % len(headers)] if lang != "fnpd" else "plain"
        encoding = encodings[n % len(encodings)]
        if encoding == "cp1252" and lang in ("zh", "ja"):
            encoding = "utf-8"
        extra = layout in ("single", "counter") and n % 2 == 0 and lang not in ("units", "fnpd")
        micro = "u" if n % 5 == 0 else "µ"
        yield (lang, style, separator, decimal, header, layout, extra, micro), encoding


COMMON = ["--auto", "--skip-missing", "--keep-surface-detection", "--set", "ind_emod=1141",
          "--set", "ind_ny=0.07", "--set", "sample_ny=0.3"]


def read_curve(path):
    values, factors = {}, {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            m = re.match(r"^([a-z_]+?)_?(\d+)=(.*)$", line)
            if m:
                values.setdefault(m.group(1), []).append(float(m.group(3).replace(",", ".")))
                continue
            m = re.match(r"^([a-z_]+)factor=(-?\d+)$", line)
            if m:
                factors[m.group(1).rstrip("_")] = int(m.group(2))
    y, x = ("load", "depth") if path.endswith(".qvop") else ("normal_force_value", "path_value")
    fy, fx = factors.get(y.replace("_value", ""), 0), factors.get(x.replace("_value", ""), 0)
    ys = [v * 10.0 ** fy for v in values.get(y, [])]
    xs = [v * 10.0 ** fx for v in values.get(x, [])]
    text = open(path, encoding="utf-8", errors="replace").read()
    return (max(ys), max(xs), len(ys), "hardness_value" in text) if ys else None


def close(a, b):
    return abs(a - b) <= 1e-5 * max(abs(a), abs(b), 1e-300)


def check(cli, path, answer):
    """Why the file fails; "" when it passes."""
    inspected = subprocess.run([cli, "inspect", "--json", path], capture_output=True, text=True,
                               timeout=60)
    try:
        layout = json.loads(inspected.stdout)[0]
    except (ValueError, IndexError):
        return "inspect gave no JSON: " + inspected.stderr[:200]
    if layout["measurement"] != answer.mode:
        return f"measurement {layout['measurement']}, want {answer.mode}"
    if len(layout["curves"]) != len(answer.curves):
        return f"{len(layout['curves'])} curves found, want {len(answer.curves)}"
    channels = layout["curves"][0]["channels"]
    if (channels["load"] or {}).get("column") != answer.load_column:
        return f"load column {channels['load']}, want {answer.load_column}"
    if (channels["depth"] or {}).get("column") != answer.depth_column:
        return f"depth column {channels['depth']}, want {answer.depth_column}"
    args = COMMON if answer.results else COMMON + ["--set", "eff_emod=100", "--set", "hardness=5"]
    work = os.path.dirname(path)
    run = subprocess.run([cli] + args + [os.path.basename(path)], cwd=work, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        return f"--auto exit {run.returncode}: {run.stderr.strip()[:300]}"
    if "where the inspection found" in run.stderr:
        return "the points read differ from the inspection's ledger: " + run.stderr.strip()[:300]
    written = [l for l in run.stdout.splitlines() if l.strip()]
    if len(written) != len(answer.curves):
        return f"{len(written)} curve files written, want {len(answer.curves)}"
    got = [read_curve(os.path.join(work, w)) for w in written]
    for k, (g, want) in enumerate(zip(got, answer.curves)):
        if g is None:
            return f"curve {k + 1} holds no points"
        if not (close(g[0], want[0]) and close(g[1], want[1])):
            return f"curve {k + 1}: max {g[0]:.6g} / {g[1]:.6g}, want {want[0]:.6g} / {want[1]:.6g}"
        if g[2] > answer.lengths[k]:
            return f"curve {k + 1}: {g[2]} points, more than the {answer.lengths[k]} it has"
        if answer.results and not g[3]:
            return f"curve {k + 1}: the stated hardness is not in the curve file"
    return ""


def refusals():
    """Files whose evidence is too weak or undecided: each must be refused with a reason, and
    nothing written. (name, text, the reason's words)"""
    rows = indentation_model(40, 0.01, 600e-9, 0.0)
    ramp = [(t, 0.0002 * i, d) for i, (t, _, d) in enumerate(rows)]
    out = []
    for lang, names in LANGUAGES.items():
        t, l, d = names[:3]
        # Two loads that nothing tells apart.
        text = f"{t} (s)\t{l} A (mN)\t{l} B (mN)\t{d} (nm)\n" + "".join(
            f"{r[0]:.6g}\t{r[1] * 1e3:.6g}\t{r[1] * 1.1e3:.6g}\t{r[2] * 1e9:.6g}\n" for r in rows)
        out.append((f"{lang}_two_loads", text, "load column"))
        # A force and a length known by their units alone whose shape is no indentation.
        text = "Kanal A (mN)\tKanal B (nm)\n" + "".join(
            f"{r[1] * 1e3:.6g}\t{r[2] * 1e9:.6g}\n" for r in ramp)
        out.append((f"{lang}_units_ramp", text, "layout not recognised"))
    # Units after a slash behind names no list holds: the slash may belong to a unit.
    text = "Kanal A/mN\tKanal B/nm\tKanal C/s\n" + "".join(
        f"{r[1] * 1e3:.6g}\t{r[2] * 1e9:.6g}\t{r[0]:.6g}\n" for r in rows)
    out.append(("units_after_slash_of_unknown_names", text, "layout not recognised"))
    # Plot axes without units.
    text = "X\tY\n" + "".join(f"{r[2] * 1e9:.6g}\t{r[1] * 1e3:.6g}\n" for r in rows)
    out.append(("xy_without_units", text, "layout not recognised"))
    # Scratch forces under a scratch header without a path.
    text = "Scratch test\nFn [mN]\tPd [nm]\tTime [s]\n" + "".join(
        f"{r[1] * 1e3:.6g}\t{r[2] * 1e9:.6g}\t{r[0]:.6g}\n" for r in rows)
    out.append(("scratch_without_path", text, "the file lacks a path column: the file holds a "
                "scratch's forces, but no column title names the path"))
    return out


def write_xlsx(path, sheets):
    """A minimal .xlsx workbook from (name, rows): numbers as numbers, other cells as inline
    text, None left out."""
    import zipfile
    from xml.sax.saxutils import escape

    def column(c):
        name = ""
        c += 1
        while c:
            c, r = divmod(c - 1, 26)
            name = chr(65 + r) + name
        return name

    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        overrides = "".join(
            f'<Override PartName="/xl/worksheets/sheet{i + 1}.xml" ContentType="application/'
            f'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            for i in range(len(sheets)))
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats'
                   '.org/package/2006/content-types"><Default Extension="rels" ContentType="'
                   'application/vnd.openxmlformats-package.relationships+xml"/><Default Extension'
                   '="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
                   'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                   'sheet.main+xml"/>' + overrides + "</Types>")
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="'
                   'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                   'officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.'
                   'openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.'
                   'openxmlformats.org/officeDocument/2006/relationships"><sheets>' + "".join(
                       f'<sheet name="{escape(n)}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                       for i, (n, _) in enumerate(sheets)) + "</sheets></workbook>")
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships">' + "".join(
                       f'<Relationship Id="rId{i + 1}" Type="http://schemas.openxmlformats.org/'
                       f'officeDocument/2006/relationships/worksheet" Target="worksheets/'
                       f'sheet{i + 1}.xml"/>' for i in range(len(sheets))) + "</Relationships>")
        for i, (_, rows) in enumerate(sheets):
            cells = []
            for r, row in enumerate(rows):
                out = []
                for c, v in enumerate(row):
                    ref = f"{column(c)}{r + 1}"
                    if v is None:
                        continue
                    if isinstance(v, (int, float)):
                        out.append(f'<c r="{ref}"><v>{v!r}</v></c>')
                    else:
                        out.append(f'<c r="{ref}" t="inlineStr"><is><t>{escape(v)}</t></is></c>')
                cells.append(f'<row r="{r + 1}">' + "".join(out) + "</row>")
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml",
                       '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.'
                       'openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + "".join(cells) +
                       "</sheetData></worksheet>")


def curve_rows(model, units, order):
    """The model's rows as cells in the units (the scales of time, force and length) and the
    channel order."""
    return [[(t, f, d)[k] / units[k] for k in order] for t, f, d in model]


def shapes():
    """Files of the shapes a plain table of titled columns does not show, each with its answer:
    ties of one dimension that only the data break, workbooks whose sheets state their columns
    each in their own units or order, sheets of a mean beside the measurements, sheets whose
    load holds. (name, kind, content, answer); kind "txt" (content: text) or "xlsx" (sheets)."""
    out = []
    for m, make in enumerate(MODELS):
        model = make()
        fmax = max(r[1] for r in model)
        dmax = max(r[2] for r in model)
        fu, lu = [("mN", 1e-3), ("µN", 1e-6), ("N", 1.0)][m], [("nm", 1e-9), ("µm", 1e-6), ("nm", 1e-9)][m]
        # Ties of one dimension, told apart by what the data do.
        ties = {
            "noise_force": (["Kanal T (s)", f"Kanal A ({fu[0]})", f"Kanal F ({fu[0]})",
                             f"Kanal D ({lu[0]})"],
                            lambda i, t, f, d: [t, (2 + (i * 37) % 11) * fmax * 1e-4 / fu[1],
                                                f / fu[1], d / lu[1]], 3, 4),
            "gap_length": (["Kanal T (s)", f"Kanal F ({fu[0]})", f"Kanal G ({lu[0]})",
                            f"Kanal D ({lu[0]})"],
                           lambda i, t, f, d: [t, f / fu[1], (3 * dmax - 2 * d) / lu[1],
                                               d / lu[1]], 2, 4),
            "stage_position": (["Kanal T (s)", f"Kanal F ({fu[0]})", f"Kanal P ({lu[0]})",
                                f"Kanal D ({lu[0]})"],
                               lambda i, t, f, d: [t, f / fu[1], (400 * dmax + d) / lu[1],
                                                   d / lu[1]], 2, 4),
        }
        for name, (titles, row, load_column, depth_column) in ties.items():
            r = Rendered()
            r.load_column, r.depth_column = load_column, depth_column
            r.lines = ["\t".join(titles)] + [
                "\t".join(f"{v:.9g}" for v in row(i, t, f, d)) for i, (t, f, d) in enumerate(model)]
            r.curves, r.lengths = [(fmax, dmax)], [len(model)]
            out.append((f"tie_{name}_{m}", "txt", r.lines, r))
    # Workbooks: a series whose sheets state their columns each in their own units and order.
    models = [make() for make in MODELS]
    layouts = [
        (["Time (s)", "Load (mN)", "Depth (nm)"], (1.0, 1e-3, 1e-9), [0, 1, 2]),
        (["Time (s)", "Load (µN)", "Depth (nm)"], (1.0, 1e-6, 1e-9), [0, 1, 2]),
        (["Time (ms)", "Depth (µm)", "Load (mN)"], (1e-3, 1e-3, 1e-6), [0, 2, 1]),
    ]
    summary = [["Test", "X Pos (µm)", "Y Pos (µm)", "Modulus (GPa)", "Hardness (GPa)"]]
    sheets = []
    for n, (model, (titles, units, order)) in enumerate(zip(models, layouts), start=1):
        summary.append([n, 10.0 * n, -5.0 * n, 70.0 + n, 9.0 + 0.1 * n])
        sheets.append((f"Test {n}", [titles] + curve_rows(model, units, order)))
    r = Rendered()
    r.load_column, r.depth_column, r.results = 2, 3, True
    r.curves = [(max(x[1] for x in m), max(x[2] for x in m)) for m in models]
    r.lengths = [len(m) for m in models]
    out.append(("series_sheet_units", "xlsx", [("Results", summary)] + sheets, r))
    # A summary naming its specimens' sheets by their own names.
    summary = [["Specimen", "Modulus (GPa)", "Hardness (GPa)"]]
    sheets = []
    names = ["Quarz 7", "Glas B", "Saphir"]
    for n, (model, name) in enumerate(zip(models, names)):
        summary.append([name, 60.0 + n, 5.0 + n])
        sheets.append((name, [["Zeit (s)", "Kraft (mN)", "Tiefe (nm)"]] +
                       curve_rows(model, (1.0, 1e-3, 1e-9), [0, 1, 2])))
    r = Rendered()
    r.load_column, r.depth_column, r.results = 2, 3, True
    r.curves = [(max(x[1] for x in m), max(x[2] for x in m)) for m in models]
    r.lengths = [len(m) for m in models]
    out.append(("summary_names_sheets", "xlsx", [("Zusammenfassung", summary)] + sheets, r))
    # Measurement sheets beside a mean of them, and a sheet whose load holds.
    for extra, title in (("mean", "Mean"), ("hold", "Probe 3")):
        r = Rendered()
        r.load_column, r.depth_column = 2, 3
        titles = ["Kanal T (s)", "Kanal F (mN)", "Kanal D (nm)"]
        sheets = [(f"Probe {n}", [titles] + curve_rows(models[n - 1], (1.0, 1e-3, 1e-9), [0, 1, 2]))
                  for n in (1, 2)]
        r.curves = [(max(x[1] for x in m), max(x[2] for x in m)) for m in models[:2]]
        r.lengths = [len(m) for m in models[:2]]
        if extra == "mean":
            mean = [[(a[0]), (a[1] + b[1]) / 2 / 1e-3, (a[2] + b[2]) / 2 / 1e-9]
                    for a, b in zip(models[0], models[0])]
            sheets.append((title, [titles] + mean))
        else:
            hold = [(t, min(f, 0.6 * max(x[1] for x in models[2])), d) for t, f, d in models[2]]
            hold = [(t, f if i < len(hold) // 2 else hold[len(hold) // 2][1],
                     d if i < len(hold) // 2 else hold[len(hold) // 2][2] * (1 + 0.001 * i))
                    for i, (t, f, d) in enumerate(hold)]
            sheets.append((title, [titles] + curve_rows(hold, (1.0, 1e-3, 1e-9), [0, 1, 2])))
            r.curves.append((max(x[1] for x in hold), max(x[2] for x in hold)))
            r.lengths.append(len(hold))
        out.append((f"sheets_{extra}", "xlsx", sheets, r))
    return out


def more_refusals():
    """Files refused for what they lack, the refusal naming this file's candidates."""
    rows = indentation_model(40, 0.01, 600e-9, 0.0)
    out = []
    text = "".join(f"{r[0]:.6g}\t{r[1] * 1e3:.6g}\t{r[2] * 1e9:.6g}\n" for r in rows)
    out.append(("headerless", text, "a conversion mode (give --mode MODE or --profile NAME); modes "
                "that read it: indent-text, scratch-text"))
    text = "Zeit (s)\tKraft (mN)\tWeg A (mm)\tWeg B (mm)\n" + "".join(
        f"{r[0]:.6g}\t{r[1] * 1e3:.6g}\t{r[2] * 1e3:.6g}\t{r[2] * 1e3:.6g}\n" for r in rows)
    out.append(("lengths_alike", text,
                'columns 3 "Weg A (mm)" and 4 "Weg B (mm)" fit the depth alike: --set '
                "depth_column=3 or 4"))
    return out


def check_refusal(cli, path, reason):
    work = os.path.dirname(path)
    args = COMMON + ["--set", "eff_emod=100", "--set", "hardness=5"]
    run = subprocess.run([cli] + args + [os.path.basename(path)], cwd=work, capture_output=True,
                         text=True, timeout=60)
    if run.returncode == 0 or run.stdout.strip():
        return f"converted ({run.stdout.strip()[:100]}) where it must be refused"
    if reason not in run.stderr:
        return f"refused without naming '{reason}': {run.stderr.strip()[:200]}"
    return ""


def main():
    cli = os.path.abspath(sys.argv[1])
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    root = keep or tempfile.mkdtemp(prefix="kvt-corpus-")
    os.makedirs(root, exist_ok=True)
    failures, count = [], 0
    try:
        for number_, (variant, encoding) in enumerate(variants()):
            answer = render(variant)
            name = f"{number_:04d}_{variant[0]}_{variant[5]}.txt"
            folder = os.path.join(root, f"{number_:04d}")
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(encode("\r\n".join(answer.lines) + "\r\n" if number_ % 2 else
                               "\n".join(answer.lines) + "\n", encoding))
            count += 1
            why = check(cli, path, answer)
            if why:
                sep = {"\t": "tab", " ": "blank"}.get(variant[2], variant[2])
                failures.append(f"{name} ({', '.join(map(str, variant[:2]))}, separator {sep}, "
                                f"decimal {variant[3]}, header {variant[4]}, {encoding}): {why}")
        for name, kind, content, answer in shapes():
            folder = os.path.join(root, "shape_" + name)
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, f"{name}.{kind}")
            if kind == "xlsx":
                write_xlsx(path, content)
            else:
                with open(path, "wb") as f:
                    f.write(("\n".join(content) + "\n").encode("utf-8"))
            count += 1
            why = check(cli, path, answer)
            if why:
                failures.append(f"{name}: {why}")
        for name, text, reason in refusals() + more_refusals():
            folder = os.path.join(root, "refused_" + name)
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, name + ".txt")
            with open(path, "wb") as f:
                f.write(text.encode("utf-8"))
            count += 1
            why = check_refusal(cli, path, reason)
            if why:
                failures.append(f"{name}: {why}")
    finally:
        if keep is None:
            shutil.rmtree(root, ignore_errors=True)
    for f in failures:
        print("FAIL", f)
    print(f"generated exports: {count - len(failures)}/{count} right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
