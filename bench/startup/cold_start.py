#!/usr/bin/env python3
"""Cold start under Xvfb: the time from starting a process until its page has had its first answer
over the command bridge. Ours is the real `velmorada` (the log event "first bridge answer"); the
reference is the least GTK + WebKitGTK window that loads one page and answers one message (it
writes the same words to a marker file). Both run with fresh per-application directories,
alternating run by run so that both see the same machine; prints every run, both medians and
ours / reference. Run inside xvfb-run and dbus-run-session (the bench target does)."""
import argparse
import glob
import os
import signal
import statistics
import subprocess
import tempfile
import time

IDENTIFIER = "com.velmorada.velmorada"
MARKER = "first bridge answer"


def one_run(argv, marker_glob, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               WEBKIT_DISABLE_DMABUF_RENDERER="1")
    env.pop("VELMORADA_LOG", None)
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    try:
        deadline = start + 30
        while time.perf_counter() < deadline:
            for path in glob.glob(marker_glob):
                with open(path) as f:
                    if MARKER in f.read():
                        elapsed = (time.perf_counter() - start) * 1000
            if elapsed is not None or proc.poll() is not None:
                break
            time.sleep(0.002)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(20)
        subprocess.run(["rm", "-rf", home])
    return elapsed


def ours(exe):
    home = tempfile.mkdtemp(prefix="velmorada-bench-")
    return one_run([exe], os.path.join(home, "data", IDENTIFIER, "logs", "velmorada.*"), home)


def reference(exe):
    home = tempfile.mkdtemp(prefix="velmorada-bench-ref-")
    marker = os.path.join(home, "marker.txt")
    return one_run([exe, marker], marker, home)


def summary(name, times):
    if not times:
        return f"{name}: no run answered"
    return (f"{name}: median {statistics.median(times):.0f} ms "
            f"(min {min(times):.0f}, max {max(times):.0f}, {len(times)} runs)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--runs", type=int, default=10)
    args = ap.parse_args()
    mine, refs = [], []
    # One unmeasured start of each first, so that neither pays for filling the page cache.
    ours(args.exe)
    reference(args.reference)
    for i in range(args.runs):
        pair = [("ours", ours, args.exe, mine), ("reference", reference, args.reference, refs)]
        if i % 2:
            pair.reverse()
        line = []
        for name, run, exe, times in pair:
            t = run(exe)
            line.append(f"{name} {'-' if t is None else f'{t:.0f} ms'}")
            if t is not None:
                times.append(t)
        print(f"run {i + 1}: " + ", ".join(line), flush=True)
    print("cold start to first bridge answer")
    print("  " + summary("ours     ", mine))
    print("  " + summary("reference", refs))
    if mine and refs:
        ratio = statistics.median(mine) / statistics.median(refs)
        print(f"  ours / reference = {ratio:.2f} (goal: at most 1.20)")


if __name__ == "__main__":
    main()
