#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every example of README.md, docs/cli.md and the manual page of kurvato-cli, the way a
reader would type them, in a folder holding the files they name, and checks that each ends
with the exit status it is shown with (0, or the "# exit N" after it). Also checks that
docs/cli.md shows every example of the commands' help.

usage: docExamples.py CLI SOURCE_DIR MANPAGE
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

cli, source, manpage = (os.path.abspath(a) for a in sys.argv[1:4])
env = dict(os.environ, LC_ALL="C", PATH=os.path.dirname(cli) + os.pathsep + os.environ["PATH"])


def fixture_folder(root):
    """The files the examples name: indent.txt, tribo.txt, lab.ini, exports/, out/, and the
    sources' tests/data/cli for the README."""
    data = os.path.join(source, "tests", "data", "cli")
    shutil.copytree(data, os.path.join(root, "tests", "data", "cli"))
    shutil.copy(os.path.join(data, "indent.txt"), os.path.join(root, "indent.txt"))
    shutil.copy(os.path.join(data, "kvt.ini"), os.path.join(root, "lab.ini"))
    rows = [line.split("\t") for line in open(os.path.join(data, "indent.txt")).read().split("\n")[1:] if line]
    # A text export as the shipped profile hysitron-txt describes it: depth (nm), load (µN), time (s).
    with open(os.path.join(root, "tribo.txt"), "w", encoding="utf-8") as f:
        f.write("Depth (nm)\tLoad (µN)\tTime (s)\n")
        for t, load, depth in rows:
            f.write(f"{depth}\t{float(load) * 1000:g}\t{t}\n")
    os.makedirs(os.path.join(root, "exports", "day2"))
    for name in ("exports/a.txt", "exports/b.txt", "exports/day2/c.txt"):
        shutil.copy(os.path.join(data, "indent.txt"), os.path.join(root, name))
    os.makedirs(os.path.join(root, "out"))
    os.makedirs(os.path.join(root, "config"))
    env["XDG_CONFIG_HOME"] = os.path.join(root, "config")


def commands_of_markdown(text):
    """The command lines of the ```sh blocks, in order, with the exit status each expects."""
    commands = []
    for block in re.findall(r"```sh\n(.*?)```", text, re.S):
        for line in block.replace("\\\n", " ").split("\n"):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            expected = 0
            match = re.search(r"\s+#\s*exit (\d+)\s*$", line)
            if match:
                expected = int(match.group(1))
            line = re.sub(r"\s+#.*$", "", line)
            commands.append((line, expected))
    return commands


def commands_of_manpage(text):
    section = text[text.index("\n.SH EXAMPLES\n"):]
    section = section[:section.find("\n.SH ", 1)]
    commands = []
    for block in re.findall(r"\n\.nf\n(.*?)\n\.fi", section, re.S):
        for line in block.split("\n"):
            line = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\&", "")
            commands.append((line.replace("\\e", "\\"), 0))
    return commands


def run_all(name, commands):
    """Runs the commands one after the other in one fixture folder, as one shell session (a
    "cd" stays), each checked for the exit status it is shown with."""
    root = tempfile.mkdtemp()
    try:
        fixture_folder(root)
        script = ["set -o pipefail", "failures=0", 'errors=$(mktemp)']
        for command, expected in commands:
            script += [
                "{ " + command + "\n} >/dev/null 2>\"$errors\"",
                "status=$?",
                f'if [ $status -ne {expected} ]; then',
                f'  echo "{name}: "{shlex.quote(command)}" exits $status, shown with {expected}:"',
                '  cat "$errors"; failures=$((failures + 1))',
                "fi",
            ]
        script.append('rm -f "$errors"; exit $failures')
        run = subprocess.run(["bash", "-c", "\n".join(script)], cwd=root, env=env,
                             capture_output=True, text=True, timeout=600)
        failures = [run.stdout + run.stderr] if run.returncode != 0 else []
    finally:
        shutil.rmtree(root)
    return failures, len(commands)


def main():
    failures = []
    count = 0
    reference = open(os.path.join(source, "docs", "cli.md"), encoding="utf-8").read()
    for name, commands in (
            ("README.md", commands_of_markdown(open(os.path.join(source, "README.md"), encoding="utf-8").read())),
            ("docs/cli.md", commands_of_markdown(reference)),
            ("kurvato-cli.1", commands_of_manpage(open(manpage, encoding="utf-8").read()))):
        if not commands:
            failures.append(f"{name}: no example found")
        found, n = run_all(name, commands)
        failures += found
        count += n
    # The help's examples are those of the reference.
    for command in ("convert", "inspect", "list-keys", "list-profiles", "help", "version"):
        text = subprocess.run([cli, "help", command], capture_output=True, text=True, env=env).stdout
        examples = text[text.index("\nExamples:\n"):].split("\n")[2:]
        for line in examples:
            if line.startswith("  ") and not line.startswith("      ") and line.strip() not in reference:
                failures.append(f"docs/cli.md lacks the example of '{command} --help': {line.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{count} examples run, {len(failures)} failure(s)")
    return 1 if failures else 0


sys.exit(main())
