#!/usr/bin/env python3
"""The program itself in a desktop session of its own (session.py): `velmorada`, which
takes no test input, opens the window "main" at 1024 x 768 titled "Velmorada", its page reaches
the command bridge and gets an answer, the log holds "velmorada starting", and start-up creates
no database file. WebKit keeps its files inside the application's own data and cache folders. A
second launch hands over to the running process and ends: one process, one window, one start."""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

from session import IDENTIFIER, Session


def second_launch(s, args, first):
    """A second launch while the first runs: it must end by itself, successfully, leaving the first
    running with its one window, and must not start the application a second time."""
    failures = []
    second = subprocess.run([args.exe], env=s.env, capture_output=True, text=True, timeout=60)
    if second.returncode != 0:
        failures.append(f"the second launch ended with status {second.returncode}: {second.stderr[-2000:]}")
    if first.poll() is not None:
        failures.append(f"the first process ended with status {first.returncode} after the second launch")
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, env=s.env).stdout
    windows = len(re.findall(r'"Velmorada": \("velmorada" "Velmorada"\)\s+1024x768\+', tree))
    if windows != 1:
        failures.append(f"{windows} windows titled Velmorada after the second launch:\n" + tree)
    starts = s.log_text().count("velmorada starting")
    if starts != 1:
        failures.append(f"the application started {starts} times")
    return failures


def run(s, args):
    home, data_dir, env = s.home, s.data_dir, s.env
    out = open(os.path.join(home, "out.txt"), "w")
    proc = subprocess.Popen([args.exe], env=env, stdout=out, stderr=subprocess.STDOUT)
    failures = []
    log_text = ""
    try:
        end = time.time() + 60
        while time.time() < end and "first bridge answer" not in log_text:
            time.sleep(0.05)
            log_text = s.log_text()
        if "first bridge answer" not in log_text:
            failures.append("the page never got a bridge answer")
        if 'velmorada starting version="' not in log_text:
            failures.append("no \"velmorada starting\" in the log")
        if args.screenshot:
            # Give the interface a moment to paint after its first answer, then keep a picture of it.
            time.sleep(1.5)
            os.makedirs(os.path.dirname(args.screenshot), exist_ok=True)
            subprocess.run(["import", "-window", "root", "-crop", "1024x768+0+0", args.screenshot],
                           capture_output=True, env=env)
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, env=env).stdout
        if not re.search(r'"Velmorada": \("velmorada" "Velmorada"\)\s+1024x768\+', tree):
            failures.append("no 1024x768 window titled Velmorada:\n" + tree)
        for base in ("data", "cache"):
            if os.path.exists(os.path.join(home, base, "velmorada")):
                failures.append(f"WebKit wrote {base}/velmorada beside the application's own folder")
        if not os.path.isdir(os.path.join(home, "data", IDENTIFIER, "webkit")):
            failures.append("no WebKit folder inside the application's data folder")
        failures += second_launch(s, args, proc)
        if proc.poll() is not None:
            failures.append(f"the program ended early with status {proc.returncode}")
        if os.path.exists(os.path.join(data_dir, "velmorada.db")):
            failures.append("start-up created velmorada.db")
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(20)
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        print(open(os.path.join(home, "out.txt")).read()[-3000:])
        print(log_text[-3000:])
        return 1
    print("production smoke passed")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--screenshot", help="where to keep a picture of the window once the page answered")
    args = ap.parse_args()
    with Session("velmorada-smoke-") as s:
        status = run(s, args)
        s.failed = status != 0
        return status


if __name__ == "__main__":
    sys.exit(main())
