#!/usr/bin/env python3
"""The layering check: every `#include "folder/..."` of a file in src/<folder>/ names a folder that
<folder> may use, as the build declares it (src/CMakeLists.txt writes the declaration to layers.txt
in the build tree: "<folder>: <folder> ...", the folders each one uses directly, from the bottom up,
so a line names only folders of the lines before it). A folder may use what it declares and,
through those, what they use; itself too. Files at the top of src/ (the program's entry) stand
above every folder.

  check_layers.py --layers build/layers.txt --src src        checks the tree
  check_layers.py --layers build/layers.txt --self-test      shows that the check catches planted
                                                             upward includes, in a small tree of its own
"""
import argparse
import re
import sys
import tempfile
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](([A-Za-z0-9_]+)/[^>"]*)[>"]')
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".c", ".inc"}


def read_layers(path):
    """The declared graph: folder -> the folders it uses directly."""
    uses = {}
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        if not line.strip():
            continue
        folder, sep, rest = line.partition(":")
        if not sep or not folder.strip():
            raise SystemExit(f"{path}:{number}: not a layer line: {line!r}")
        # Declared from the bottom up, which the link order of the libraries relies on.
        for used in rest.split():
            if used not in uses:
                raise SystemExit(f"{path}:{number}: {folder.strip()} uses {used}, which is not declared before it")
        uses[folder.strip()] = rest.split()
    return uses


def allowed_folders(uses):
    """folder -> every folder it may include: itself and all it reaches through its uses (declared
    before it, so already known)."""
    allowed = {}
    for folder, used in uses.items():
        allowed[folder] = {folder}.union(*(allowed[u] for u in used))
    return allowed


def violations(src, uses):
    """Every include of a folder its file's folder may not use, as "file:line: includes ..." texts,
    and every folder of src/ the declaration leaves out."""
    src = Path(src)
    allowed = allowed_folders(uses)
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    found = []
    for folder in sorted(folders - set(uses)):
        found.append(f"src/{folder}/ is not declared in src/CMakeLists.txt: declare the folders it uses")
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        relative = file.relative_to(src)
        if len(relative.parts) < 2:
            continue  # the program's entry, above every folder
        folder = relative.parts[0]
        may = allowed.get(folder, {folder})
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header, target = match.group(1), match.group(2)
            if target in folders and target not in may:
                others = ", ".join(sorted(may - {folder})) or "nothing"
                found.append(f'src/{relative}:{number}: includes "{header}", but {folder} may not use {target} '
                             f"(it may use: {others})")
    return found


def self_test(uses):
    """The check on a small tree of its own, with the real declaration: a clean tree passes; an
    upward include, an include of the commands from a subsystem, and an undeclared folder each
    fail, naming the file and the include; and a declaration out of order is refused."""
    failures = []

    def findings(files):
        with tempfile.TemporaryDirectory(prefix="velmorada-layers-") as root:
            for name in uses:
                (Path(root) / name).mkdir()
            for name, text in files.items():
                path = Path(root) / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            return violations(root, uses)

    def expect(title, files, wanted):
        got = findings(files)
        if wanted is None and got:
            failures.append(f"{title}: expected no finding, got {got}")
        if wanted is not None and not any(all(w in g for w in wanted) for g in got):
            failures.append(f"{title}: expected a finding naming {wanted}, got {got}")

    expect("a downward include", {"log/a.hpp": '#include "wire/utf8.hpp"\n', "main.cpp": '#include "shell/x.hpp"\n'},
           None)
    expect("an upward include", {"wire/utf8.hpp": '#pragma once\n#include "log/log.hpp"\n'},
           ["src/wire/utf8.hpp:2", '"log/log.hpp"', "wire may not use log"])
    expect("a subsystem reaching the commands",
           {"download/csv_write.cpp": '#include <string>\n#  include "commands/download.hpp"\n'},
           ["src/download/csv_write.cpp:2", '"commands/download.hpp"'])
    expect("a folder nobody declared", {"newfolder/x.cpp": '#include "wire/utf8.hpp"\n'},
           ["src/newfolder/", "not declared"])
    with tempfile.TemporaryDirectory(prefix="velmorada-layers-") as root:
        upside_down = Path(root) / "layers.txt"
        upside_down.write_text("log: wire\nwire:\n")
        try:
            read_layers(upside_down)
            failures.append("a folder using one declared after it: expected a refusal, the declaration was read")
        except SystemExit as refusal:
            if "log uses wire, which is not declared before it" not in str(refusal):
                failures.append(f"a folder using one declared after it: refused with {refusal}")
    for failure in failures:
        print("self-test:", failure)
    return not failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--layers", required=True, help="layers.txt of a configured build tree")
    parser.add_argument("--src", help="the src/ folder to check")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    uses = read_layers(args.layers)
    if args.self_test:
        ok = self_test(uses)
        print("self-test passed" if ok else "self-test failed")
        return 0 if ok else 1
    found = violations(args.src, uses)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layers declared in src/CMakeLists.txt")
        return 1
    print(f"every include of src/ keeps to the {len(uses)} declared layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
