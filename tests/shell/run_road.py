#!/usr/bin/env python3
"""One road of the interface in the real window, in a desktop session of its own (session.py).

Runs velmorada-road in the session and checks what the road expects beyond the screen: its section
"notifications" (one "Title|Body" a line, each of which must have been received) and its section
"saved" (one "NAME|first line" a line: the file saved as NAME through a dialog, and its first line).
A failure prints the driver's message (which step, why, what was on screen) and the tail of the
program's log.
"""
import argparse
import os
import re
import subprocess
import sys

from session import Session


def section(road_path, name):
    text = open(road_path).read()
    m = re.search(r"^//// section: " + re.escape(name) + r"\n(.*?)(?=^//// |\Z)", text, re.S | re.M)
    return m.group(1) if m else ""


def lines_of(road_path, name):
    return [line for line in section(road_path, name).splitlines() if line.strip() and not line.startswith("//")]


def run(s, args):
    files = os.path.join(s.home, "files")
    os.makedirs(files)
    try:
        run = subprocess.run([args.driver, "--lib", args.lib, "--road", args.road, "--artifacts", args.artifacts,
                              "--files", files, "--opened", s.opened],
                             env=s.env, capture_output=True, text=True, timeout=280)
        status, out, err = run.returncode, run.stdout, run.stderr
    except subprocess.TimeoutExpired as e:
        status, out, err = "timed out", e.stdout or "", e.stderr or ""
        out = out.decode() if isinstance(out, bytes) else out
        err = err.decode() if isinstance(err, bytes) else err

    failures = []
    if status != 0:
        failures.append(f"the road ended with status {status}")
    seen = [f'{n["title"]}|{n["body"]}' for n in s.notifications()]
    for line in lines_of(args.road, "notifications"):
        if line not in seen:
            failures.append(f"notification {line!r} not received; received: {seen}")

    for line in lines_of(args.road, "saved"):
        name, _, first = line.partition("|")
        path = os.path.join(files, name)
        if not os.path.exists(path):
            failures.append(f"no file saved as {name}; the folder holds {os.listdir(files)}")
            continue
        got = open(path, encoding="utf-8").read().split("\n", 1)[0].rstrip("\r")
        if got != first:
            failures.append(f"{name} begins {got!r}, expected {first!r}")

    print(out)
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        print("--- driver output (tail) ---")
        print(err[-5000:])
        s.print_log_tail()
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--standin", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--road", required=True)
    ap.add_argument("--artifacts", required=True)
    ap.add_argument("--keep", action="store_true", help="keep the temporary home")
    args = ap.parse_args()
    with Session("velmorada-road-", args.standin, keep=args.keep) as s:
        status = run(s, args)
        s.failed = status != 0
        return status


if __name__ == "__main__":
    sys.exit(main())
