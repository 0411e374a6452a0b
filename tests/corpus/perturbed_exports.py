#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Single-curve text exports with the small irregularities real files carry.

Each base file (the single-curve text exports of the real-data folder, and synthetic ones of
several separators and decimal marks) is converted as it is, plainly (its mode and columns
given) and with --auto; that curve file is the right answer. Then the file is perturbed: a text
line, a comment, blank lines, the titles (and units line) again inside the data, a second
export appended, a placeholder field, a short row, a trailing separator, footers, other line
ends, no final line end, a byte-order mark. Each perturbed file is converted both ways again and
must give the right answer, or say which lines it did not read as they stand: a warning or an
error naming a line. A different curve written with exit 0 and no such warning is a silent
difference, and the run fails.

The right answer of an appended export: one curve of both halves in a plain conversion (the file
is read as one table), two curve files equal to the base under --auto.

usage: perturbed_exports.py KURVATO_CLI REALDATA_DIR PROFILES_DIR [--keep DIR]
Exit status 0 when no perturbed file gives a silent difference.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CONSTANTS = ["--set", "ind_emod=1141", "--set", "ind_ny=0.07", "--set", "sample_ny=0.3",
             "--set", "eff_emod=200", "--set", "hardness=5", "--keep-surface-detection"]

# Real single-curve text exports: (path in the real-data folder, profile for files whose
# columns nothing in them states, or None).
REAL_BASES = [
    ("hysitron-txt/RobinSteel0000LC.txt", None),
    ("optics11-txt/2NapFF 16mgmL GdL S-1 X-1 Y-1 I-1.txt", None),
    ("micromaterials-txt/1000nmXX 1 6958 -4555.txt", "micromaterials-txt"),
]


def indentation_rows(points=60):
    rows = []
    for i in range(points):
        if i < points * 2 // 5:
            load = 10.0 * i / (points * 2 // 5)
        elif i < points * 3 // 5:
            load = 10.0
        else:
            load = 10.0 * (points - 1 - i) / (points * 2 // 5)
        depth = 500.0 * (load / 10.0) ** 0.6 + (40.0 if i >= points * 2 // 5 else 0.0)
        rows.append((0.5 * i, load, depth))
    return rows


def synthetic_bases():
    """(name, bytes): titled single-curve files of several separators and decimal marks."""
    rows = indentation_rows()
    out = []
    for name, sep, comma, units in (("tab", "\t", False, False), ("blank", " ", False, False),
                                    ("semicolon", ";", True, False),
                                    ("unitsline", "\t", False, True)):
        def num(v):
            text = f"{v:.6g}"
            return text.replace(".", ",") if comma else text
        titles = (["Time", "Load", "Depth"] if units else
                  ["Time_(s)", "Load_(mN)", "Depth_(nm)"] if sep == " " else
                  ["Time (s)", "Load (mN)", "Depth (nm)"])
        lines = ["Sample: synthetic " + name, sep.join(titles)]
        if units:
            lines.append(sep.join(["(s)", "(mN)", "(nm)"]))
        lines += [sep.join(num(v) for v in r) for r in rows]
        out.append((f"synthetic_{name}.txt", ("\n".join(lines) + "\n").encode("utf-8")))
    return out


def generated_bases(every=40):
    """(name, bytes): every aEvery-th single-curve file of the generated corpus."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import generated_exports as g
    out = []
    for number, (variant, encoding) in enumerate(g.variants()):
        if number % every:
            continue
        answer = g.render(variant)
        if len(answer.curves) != 1:
            continue
        text = "\r\n".join(answer.lines) + "\r\n" if number % 2 else "\n".join(answer.lines) + "\n"
        data = g.encode(text, encoding)
        if b"\0" in data:
            continue  # UTF-16: its lines are not perturbed byte by byte
        out.append((f"generated_{number:04d}.txt", data))
    return out


def run(cli, args, cwd):
    r = subprocess.run([cli] + args, cwd=cwd, capture_output=True, timeout=120)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def curve_section(path):
    """The keys of the file's [curve] section (or the first section holding points)."""
    values, section = {}, None
    with open(path, "rb") as f:
        for raw in f.read().decode("utf-8", "replace").splitlines():
            line = raw.strip()
            if line.startswith("["):
                section = line
                continue
            if "=" in line and section is not None:
                key, value = line.split("=", 1)
                values[key] = value
    return values


def points_of(values):
    """(factors, {prefix: [values]}) of a curve section."""
    count = int(values.get("point_count", values.get("scratch_point_count", "0")))
    prefixes = sorted({k.rsplit("_", 1)[0] for k in values
                       if re.fullmatch(r"[a-z_]+_\d+", k) and not k.endswith("_pos")})
    series = {p: [values.get(f"{p}_{i}") for i in range(count)] for p in prefixes}
    factors = {k: v for k, v in values.items() if k.endswith("factor")}
    return count, factors, series


class Base:
    def __init__(self, name, data, plain_args, auto_args):
        self.name, self.data = name, data
        self.plain_args, self.auto_args = plain_args, auto_args


def profile_args(path):
    """A profile's mode and columns as --mode and --set arguments."""
    args, section = ["--mode", "indent-text"], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[settings]" and "=" in line and not line.startswith(";"):
                key, value = line.split("=", 1)
                if not key.startswith(("measurement_", "mode_")):
                    args += ["--set", f"{key}={value}"]
    return args


def split_lines(data):
    """Lines without their ends, the line end the file uses, a byte-order mark, a final end."""
    bom = b""
    if data.startswith(b"\xef\xbb\xbf"):
        bom, data = data[:3], data[3:]
    end = b"\r\n" if b"\r\n" in data else b"\r" if b"\r" in data and b"\n" not in data else b"\n"
    final = data.endswith(end)
    lines = data.split(end)
    if final:
        lines.pop()
    return lines, end, bom, final


def join_lines(lines, end, bom=b"", final=True):
    return bom + end.join(lines) + (end if final else b"")


def field_separator(line):
    for sep in (b"\t", b";", b" ", b","):
        if sep in line.strip():
            return sep
    return b"\t"


def perturbations(base, layout):
    """(name, bytes, kind): kind "same" (the base's curve), "appended", "warned" (a changed
    value, which a warning must name unless the curve is the base's)."""
    lines, end, bom, final = split_lines(base.data)
    data_ranges = [(r["first_line"], r["last_line"]) for r in layout.get("lines", [])
                   if r["role"] == "data"]
    if not data_ranges:
        return []
    first, last = data_ranges[0][0], data_ranges[-1][1]
    mid = (first + last) // 2
    while mid < last and not lines[mid - 1].strip():
        mid += 1
    i = mid - 1  # index of a data line in the middle
    sep = field_separator(lines[i])
    table = layout["tables"][layout["curves"][0]["table"] - 1]
    titles = lines[table["title_line"] - 1] if table.get("title_line") else None
    units = lines[table["unit_line"] - 1] if table.get("unit_line") else None

    def inserted(*new):
        return join_lines(lines[:i] + list(new) + lines[i:], end, bom, final)

    def replaced(line):
        return join_lines(lines[:i] + [line] + lines[i + 1:], end, bom, final)

    data_only = [l for k, l in enumerate(lines) if first - 1 <= k < last and l.strip()]
    out = [("text_line", inserted(b"Segment 2"), "same"),
           ("two_text_lines", inserted(b"Hold segment", b"Unload segment"), "same"),
           ("comment_slashes", inserted(b"// pause"), "same"),
           ("appended_data_only", join_lines(lines + data_only, end, bom, final), "appended"),
           ("appended_with_values", base.data + (b"" if final else end) +
            join_lines([b"Temperature: 23.5 C", b"Humidity: 40 %"], end) +
            (base.data[3:] if bom else base.data), "appended"),
           ("word_and_number", inserted(b"Unloading" + sep + b"2"), "same"),
           ("comment_line", inserted(b"# hold"), "same"),
           ("blank_lines", inserted(b"", b""), "same"),
           ("appended_export", base.data + (b"" if final else end) +
            (base.data[3:] if bom else base.data), "appended")]
    if titles is not None:
        out.append(("titles_repeated", inserted(titles), "same"))
        if units is not None:
            out.append(("titles_and_units_repeated", inserted(titles, units), "same"))
    fields = lines[i].split(sep) if sep != b" " else lines[i].split()
    glue = sep
    for name, placeholder in (("dash", b"-"), ("nan", b"NaN"), ("na", b"n/a"), ("empty", b"")):
        for where, k in (("last", len(fields) - 1), ("middle", len(fields) // 2)):
            if where == "middle" and k in (0, len(fields) - 1):
                continue
            changed = list(fields)
            changed[k] = placeholder
            out.append((f"placeholder_{name}_{where}", replaced(glue.join(changed)),
                        "nan" if name == "nan" else "warned"))
    if len(fields) > 1:
        out.append(("short_row", replaced(glue.join(fields[:-1])), "warned"))
    # The first and the last data line changed: a placeholder, a text line before the last.
    for where, k in (("first", first - 1), ("last", last - 1)):
        while k < last - 1 and not lines[k].strip():
            k += 1
        while k > first - 1 and not lines[k].strip():
            k -= 1
        edge = lines[k].split(sep) if sep != b" " else lines[k].split()
        for name, placeholder in (("dash", b"-"), ("na", b"n/a")):
            changed = list(edge)
            changed[len(changed) // 2] = placeholder
            out.append((f"placeholder_{name}_{where}",
                        join_lines(lines[:k] + [glue.join(changed)] + lines[k + 1:], end, bom,
                                   final), "warned"))
        out.append((f"text_line_before_{where}",
                    join_lines(lines[:k] + [b"Segment"] + lines[k:], end, bom, final), "same"))
    trailing = [l + sep if l.strip() and first - 1 <= k < last else l
                for k, l in enumerate(lines)]
    out.append(("trailing_separator", join_lines(trailing, end, bom, final), "same"))
    for name, footer in (("footer_words", [b"END OF DATA"]),
                         ("footer_values", [b"Fmax: 10.5 mN", b"hmax: 540 nm"]),
                         ("footer_results", [b"Results", sep.join([b"E (GPa)", b"H (GPa)"]),
                                             sep.join([b"200", b"5"])])):
        body = lines + ([b""] if lines and lines[-1].strip() else []) + footer
        out.append((name, join_lines(body, end, bom, final), "same"))
    out.append(("line_ends_cr", join_lines(lines, b"\r", bom, final), "same"))
    out.append(("line_ends_crlf", join_lines(lines, b"\r\n", bom, final), "same"))
    mixed = b"".join(l + (b"\r\n" if k % 2 else b"\n") for k, l in enumerate(lines))
    out.append(("line_ends_mixed", bom + mixed, "same"))
    out.append(("no_final_line_end", join_lines(lines, end, bom, False), "same"))
    if not bom:
        out.append(("byte_order_mark", join_lines(lines, end, b"\xef\xbb\xbf", final), "same"))
    return out


def names_a_line(text):
    return re.search(r"\blines? \d+", text) is not None


def judge(kind, way, code, out, err, work, answer):
    """"" when the outcome is right or says what it did not read; else why it is silent."""
    written = [l for l in out.splitlines() if l.strip()]
    if code != 0:
        return "" if err.strip() else f"exit {code} without a message"
    curves = [points_of(curve_section(os.path.join(work, w))) for w in written]
    if kind == "nan" and len(curves) == 1 and curves[0][:2] == answer[:2]:
        # NaN is a number: the one point that holds it may differ, nothing else.
        differing = [(p, k) for p, s in answer[2].items() for k, v in enumerate(s)
                     if curves[0][2][p][k] != v]
        if len(differing) == 1 and "nan" in curves[0][2][differing[0][0]][differing[0][1]].lower():
            return ""
    if kind == "appended":
        if way == "auto":
            right = len(curves) == 2 and all(c == answer for c in curves)
        else:
            count, factors, series = answer
            right = len(curves) == 1 and curves[0][0] == 2 * count and curves[0][1] == factors \
                and all(curves[0][2][p] == s + s for p, s in series.items())
    else:
        right = len(curves) == 1 and curves[0] == answer
    if right:
        return ""
    warned = any(l.startswith("warning:") and names_a_line(l) for l in err.splitlines())
    if warned:
        return ""
    shape = ", ".join(f"{c[0]} points" for c in curves) or "no curve file"
    return f"exit 0, {len(written)} file(s) ({shape}), want {answer[0]} points; stderr: " + \
        err.strip().replace("\n", " | ")[:300]


def main():
    cli = os.path.abspath(sys.argv[1])
    realdata = os.path.abspath(sys.argv[2])
    profiles = os.path.abspath(sys.argv[3])
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    root = keep or tempfile.mkdtemp(prefix="kvt-perturbed-")
    os.makedirs(root, exist_ok=True)
    bases = []
    for rel, profile in REAL_BASES:
        path = os.path.join(realdata, rel)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            bases.append((os.path.basename(rel), f.read(), profile))
    for name, data in synthetic_bases() + generated_bases():
        bases.append((name, data, None))
    failures, runs, warned = [], 0, 0
    try:
        for number, (name, data, profile) in enumerate(bases):
            folder = os.path.join(root, f"{number:02d}")
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            _, js, _ = run(cli, ["inspect", "--json", name], folder)
            layout = json.loads(js)[0]
            extra = profile_args(os.path.join(profiles, profile + ".ini")) if profile else []
            suggestion = layout["suggestion"]
            mode = ["--mode", suggestion["mode"]] if suggestion.get("mode") else []
            plain = extra + mode + [
                a for k, v in suggestion["settings"].items()
                if not k.startswith(("measurement_", "mode_")) for a in ("--set", f"{k}={v}")]
            # A profile's file states no columns: --auto takes the profile's mode and columns.
            auto = extra + ["--auto"]
            answers = {}
            for way, args in (("plain", plain), ("auto", auto)):
                code, out, err = run(cli, CONSTANTS + args + [name], folder)
                written = [l for l in out.splitlines() if l.strip()]
                if code != 0 or len(written) != 1:
                    failures.append(f"{name} ({way}): the base does not convert: {err.strip()}")
                    continue
                answers[way] = points_of(curve_section(os.path.join(folder, written[0])))
                os.remove(os.path.join(folder, written[0]))
            for pname, pdata, kind in perturbations(Base(name, data, plain, auto), layout):
                pfolder = os.path.join(folder, pname)
                os.makedirs(pfolder, exist_ok=True)
                with open(os.path.join(pfolder, name), "wb") as f:
                    f.write(pdata)
                for way, args in (("plain", plain), ("auto", auto)):
                    if way not in answers:
                        continue
                    runs += 1
                    code, out, err = run(cli, CONSTANTS + args + [name], pfolder)
                    why = judge(kind, way, code, out, err, pfolder, answers[way])
                    if "where the inspection found" in err:
                        why = "the points read differ from the ledger: " + err.strip()[:300]
                    if why:
                        failures.append(f"{name} / {pname} ({way}): {why}")
                    elif "warning:" in err or code != 0:
                        warned += 1
                    for w in out.splitlines():
                        if w.strip() and os.path.exists(os.path.join(pfolder, w)):
                            os.remove(os.path.join(pfolder, w))
    finally:
        if keep is None:
            shutil.rmtree(root, ignore_errors=True)
    for f in failures:
        print("FAIL", f)
    print(f"perturbed exports: {runs} conversions of {len(bases)} bases, {warned} with a warning "
          f"or error naming what was not read, {len(failures)} silent differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
