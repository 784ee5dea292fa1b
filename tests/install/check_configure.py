#!/usr/bin/env python3
"""Configures fresh build trees of this source tree with a Node.js too old for the interface's
tool chain: the configure step must stop and say what to do, and with the placeholder page asked
for it must succeed."""
import argparse
import os
import sys

from scratch import run_cmake, run_checks


def check(args, work):
    failures = []
    old_node = os.path.join(work, "node")
    with open(old_node, "w") as f:
        f.write("#!/bin/sh\necho v18.20.4\n")
    os.chmod(old_node, 0o755)

    def configure(tree, extra):
        return run_cmake(args.cmake, ["-S", args.source, "-B", os.path.join(work, tree), "-G", "Ninja",
                                      "-DBUILD_TESTING=OFF", f"-DVELMORADA_NODE={old_node}"] + extra)

    refused = configure("refused", [])
    said = refused.stdout + refused.stderr
    if refused.returncode == 0:
        failures.append("configure went on with Node.js 18")
    for words in ("Node.js 18.20.4", "20.19+ or 22.12+", "./scripts/install-deps.sh", "-DVELMORADA_PLACEHOLDER_UI=ON"):
        if words not in " ".join(said.split()):
            failures.append(f"the configure message does not say {words!r}:\n{said[-3000:]}")

    placeholder = configure("placeholder", ["-DVELMORADA_PLACEHOLDER_UI=ON"])
    if placeholder.returncode != 0:
        failures.append("configure with the placeholder page failed:\n"
                        + (placeholder.stdout + placeholder.stderr)[-3000:])
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    return run_checks("velmorada-configure-", lambda work: check(args, work), "configure checks passed")


if __name__ == "__main__":
    sys.exit(main())
