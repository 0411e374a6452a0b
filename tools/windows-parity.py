#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Converts each input with the Linux kurvato-cli and with kurvato-cli.exe under wine and
compares what they write: the exit status and every curve file, byte for byte.

usage: windows-parity.py LINUX_CLI WINDOWS_EXE [--listed EXPECTED.json DATA_DIR] INPUT...
  -> one line per input that differs, the number of curve files found the same, then
     "parity: N passed, M failed"
Each input is copied into a fresh folder for each program and converted there under its own
name, with --auto and the settings of the real-data check.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SETTINGS = ["--auto", "--skip-missing", "--keep-surface-detection", "--set", "ind_emod=1141",
            "--set", "ind_ny=0.07", "--set", "sample_ny=0.3", "--set", "eff_emod=100",
            "--set", "hardness=5"]


def wine():
    for name in ("wine64", "wine", "/usr/lib/wine/wine64"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("windows-parity: no wine found")


def convert(command, source, env):
    work = tempfile.mkdtemp(prefix="kvt-parity-")
    name = os.path.basename(source)
    shutil.copy(source, os.path.join(work, name))
    try:
        run = subprocess.run(command + SETTINGS + [name], cwd=work, capture_output=True,
                             timeout=300, env=env)
        status = run.returncode
    except subprocess.TimeoutExpired:
        status = "timeout"
    files = {}
    for entry in sorted(os.listdir(work)):
        if entry != name:
            with open(os.path.join(work, entry), "rb") as f:
                files[entry] = f.read()
    shutil.rmtree(work)
    return status, files


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    linux = [os.path.abspath(sys.argv[1])]
    windows = [wine(), os.path.abspath(sys.argv[2])]
    env = dict(os.environ, LC_ALL="C.UTF-8", WINEDEBUG="-all")
    sources = sys.argv[3:]
    if sources[:1] == ["--listed"]:
        # The files a real-data check lists (the keys of its JSON), below DATA_DIR.
        import json
        with open(sources[1], encoding="utf-8") as f:
            sources = [os.path.join(sources[2], k) for k in json.load(f)] + sources[3:]
    passed = failed = files = 0
    for source in sources:
        want = convert(linux, source, env)
        got = convert(windows, source, env)
        # A wine start that fails before the program runs (exit without output) is tried again.
        for _ in range(2):
            if got == want or got[1]:
                break
            got = convert(windows, source, env)
        if want == got:
            passed += 1
            files += len(want[1])
            continue
        failed += 1
        detail = []
        if want[0] != got[0]:
            detail.append(f"exit {want[0]} on Linux, {got[0]} on Windows")
        for entry in sorted(set(want[1]) | set(got[1])):
            if want[1].get(entry) != got[1].get(entry):
                detail.append(f"'{entry}' differs" if entry in want[1] and entry in got[1]
                              else f"'{entry}' only on {'Linux' if entry in want[1] else 'Windows'}")
        print(f"FAIL {source}: " + "; ".join(detail[:5]))
    print(f"{files} curve files the same on both systems")
    print(f"parity: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
