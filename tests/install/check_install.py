#!/usr/bin/env python3
"""Installs the build into a temporary DESTDIR under the prefix /opt/velmorada-test and checks
what landed there: the program, the desktop entry and the AppStream metainfo (each passing its
validator), and the icons in the hicolor theme, named after the identifier that notifications
name as their icon, each of the size its folder says. The installed program prints its version
and its help and exits, without a display."""
import argparse
import json
import os
import struct
import subprocess
import sys

from scratch import run_cmake, run_checks

PREFIX = "/opt/velmorada-test"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    for line in open(path, encoding="utf-8"):
        if "=" in line and not line.startswith("#"):
            key, value = line.rstrip("\n").split("=", 1)
            entry[key] = value
    return entry


def check(args, dest):
    failures = []
    env = dict(os.environ, DESTDIR=dest)
    done = run_cmake(args.cmake, ["--install", args.build, "--prefix", PREFIX], env=env)
    if done.returncode != 0:
        return [f"cmake --install failed:\n{done.stdout}{done.stderr}"]
    root = dest + PREFIX
    identifier = json.load(open(args.manifest))["identifier"]

    exe = os.path.join(root, "bin", "velmorada")
    if not os.access(exe, os.X_OK):
        failures.append("no executable bin/velmorada")

    desktop = os.path.join(root, "share", "applications", identifier + ".desktop")
    metainfo = os.path.join(root, "share", "metainfo", identifier + ".metainfo.xml")
    for validator, path in (([args.desktop_file_validate], desktop),
                            ([args.appstreamcli, "validate", "--no-net"], metainfo)):
        if not os.path.exists(path):
            failures.append(f"not installed: {os.path.relpath(path, root)}")
            continue
        checked = subprocess.run(validator + [path], capture_output=True, text=True)
        if checked.returncode != 0:
            failures.append(f"{os.path.basename(validator[0])} refused {os.path.basename(path)}:\n"
                            f"{checked.stdout}{checked.stderr}")
    if os.path.exists(desktop):
        entry = desktop_entry(desktop)
        if entry.get("Icon") != identifier:
            failures.append(f"the desktop entry's icon is {entry.get('Icon')!r}, not {identifier!r}")
        if entry.get("Exec", "").split(" ")[0] != "velmorada":
            failures.append(f"the desktop entry starts {entry.get('Exec')!r}")

    # Every packaging icon of the configuration in a PNG form lands in its size's folder.
    expected = {"32x32": (32, 32), "128x128": (128, 128), "128x128@2": (256, 256)}
    for folder, size in expected.items():
        icon = os.path.join(root, "share", "icons", "hicolor", folder, "apps", identifier + ".png")
        if not os.path.exists(icon):
            failures.append(f"no icon hicolor/{folder}/apps/{identifier}.png")
        elif png_size(icon) != size:
            failures.append(f"hicolor/{folder} holds a {png_size(icon)} image")

    # --version and --help need no display, nor a session bus.
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    if os.access(exe, os.X_OK):
        for option, wanted in (("--version", f"Velmorada {args.version}\n"), ("--help", "--version")):
            ran = subprocess.run([exe, option], env=bare, capture_output=True, text=True, timeout=60)
            if ran.returncode != 0 or wanted not in ran.stdout:
                failures.append(f"velmorada {option} gave status {ran.returncode}:\n{ran.stdout}{ran.stderr}")
    return failures


def main():
    ap = argparse.ArgumentParser()
    for name in ("--build", "--cmake", "--manifest", "--desktop-file-validate", "--appstreamcli", "--version"):
        ap.add_argument(name, required=True)
    args = ap.parse_args()
    return run_checks("velmorada-install-", lambda dest: check(args, dest), "install checks passed")


if __name__ == "__main__":
    sys.exit(main())
