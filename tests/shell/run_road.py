#!/usr/bin/env python3
"""One road of the interface in the real window (run inside xvfb-run and dbus-run-session).

Gives the road a temporary XDG home and the notification-service stand-in on the private session
bus, runs velmorada-road on it, and checks what the road expects beyond the screen: its section
"notifications" (one "Title|Body" a line, each of which must have been received) and its section
"saved" (one "NAME|first line" a line: the file saved as NAME through a dialog, and its first line). A failure prints
the driver's message (which step, why, what was on screen) and the tail of the program's log.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time

IDENTIFIER = "com.velmorada.velmorada"


def wait_for(path, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.05)
    return False


def section(road_path, name):
    text = open(road_path).read()
    m = re.search(r"^//// section: " + re.escape(name) + r"\n(.*?)(?=^//// |\Z)", text, re.S | re.M)
    return m.group(1) if m else ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--standin", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--road", required=True)
    ap.add_argument("--artifacts", required=True)
    ap.add_argument("--keep", action="store_true", help="keep the temporary home")
    args = ap.parse_args()

    home = tempfile.mkdtemp(prefix="velmorada-road-")
    files = os.path.join(home, "files")
    os.makedirs(files)
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_DIRS": os.path.join(home, "nowhere") + ":/usr/local/share:/usr/share",
        "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
        "GTK_USE_PORTAL": "0",
        "NO_AT_BRIDGE": "1",
    })
    env.pop("VELMORADA_LOG", None)

    notified = os.path.join(home, "notifications.jsonl")
    ready = os.path.join(home, "standin.ready")
    standin = subprocess.Popen([args.standin, notified, ready], env=env)
    if not wait_for(ready, 20):
        print("notification stand-in did not start")
        return 1
    try:
        run = subprocess.run([args.driver, "--lib", args.lib, "--road", args.road,
                              "--artifacts", args.artifacts, "--files", files],
                             env=env, capture_output=True, text=True, timeout=280)
        status, out, err = run.returncode, run.stdout, run.stderr
    except subprocess.TimeoutExpired as e:
        status, out, err = "timed out", e.stdout or "", e.stderr or ""
        out = out.decode() if isinstance(out, bytes) else out
        err = err.decode() if isinstance(err, bytes) else err
    finally:
        standin.terminate()
        standin.wait(10)

    failures = []
    if status != 0:
        failures.append(f"the road ended with status {status}")
    received = [json.loads(line) for line in open(notified)] if os.path.exists(notified) else []
    seen = [f'{n["title"]}|{n["body"]}' for n in received]
    for line in section(args.road, "notifications").splitlines():
        if line.strip() and not line.startswith("//") and line not in seen:
            failures.append(f"notification {line!r} not received; received: {seen}")

    for line in section(args.road, "saved").splitlines():
        if not line.strip() or line.startswith("//"):
            continue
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
        logs = glob.glob(os.path.join(home, "data", IDENTIFIER, "logs", "velmorada.*"))
        for p in logs:
            print(f"--- {p} (tail) ---")
            print(open(p).read()[-3000:])
        print(f"(files kept in {home})")
        return 1
    if args.keep:
        print(f"(files kept in {home})")
    else:
        subprocess.run(["rm", "-rf", home])
    return 0


if __name__ == "__main__":
    sys.exit(main())
