#!/usr/bin/env python3
"""Cold start of the real `velmorada` under Xvfb: the time from starting the process until its
page has had its first answer over the command bridge (the log event "first bridge answer"),
each run with fresh per-application directories. Prints every run and the median in ms.
Run inside xvfb-run and dbus-run-session (the bench target does)."""
import argparse
import glob
import os
import signal
import statistics
import subprocess
import tempfile
import time

IDENTIFIER = "com.velmorada.velmorada"


def one_run(exe):
    home = tempfile.mkdtemp(prefix="velmorada-bench-")
    logs = os.path.join(home, "data", IDENTIFIER, "logs", "velmorada.*")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               WEBKIT_DISABLE_DMABUF_RENDERER="1")
    env.pop("VELMORADA_LOG", None)
    start = time.perf_counter()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    try:
        deadline = start + 30
        while time.perf_counter() < deadline:
            for path in glob.glob(logs):
                with open(path) as f:
                    if "first bridge answer" in f.read():
                        elapsed = (time.perf_counter() - start) * 1000
            if elapsed is not None or proc.poll() is not None:
                break
            time.sleep(0.002)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(20)
        subprocess.run(["rm", "-rf", home])
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--runs", type=int, default=10)
    args = ap.parse_args()
    times = []
    for i in range(args.runs):
        t = one_run(args.exe)
        if t is None:
            print(f"run {i + 1}: no bridge answer within 30 s")
            continue
        times.append(t)
        print(f"run {i + 1}: {t:.0f} ms")
    if times:
        print(f"cold start to first bridge answer: median {statistics.median(times):.0f} ms "
              f"(min {min(times):.0f}, max {max(times):.0f}, {len(times)} runs)")


if __name__ == "__main__":
    main()
