#!/usr/bin/env python3
"""The product import screen with a large file, in the real window (WebKitGTK under Xvfb), beside
the same screen with a 25-row file, interleaved round by round.

Each run is one walk of import_screen.js by velmorada-road (the real shell, the real native
planner, the fake Admin API inside the driver) in a desktop session of its own. The file has the
columns of a product export and creates 20,000 products with 4 variants each (100,000 rows x 29
columns): every row is planned, and the plan needs no store lookups of existing products (which
against the fake would time thousands of requests instead of the screen). While the walk runs, the web process's
peak resident memory (VmHWM of WebKitWebProcess) is sampled; the walk's own figures come from
its console lines. Prints medians over the rounds.

    run.py --driver velmorada-road --standin velmorada-notify-standin --lib road_lib.js [--rounds 3]
"""
import argparse
import csv
import io
import json
import os
import re
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "shell"))
from session import Session  # noqa: E402

COLUMNS = ["handle", "title", "vendor", "productType", "status", "description", "tags", "variantsCount", "image1Src",
           "image1Alt", "sku", "barcode", "price", "compareAtPrice", "taxable", "cost", "weight", "weightUnit",
           "option1Name", "option1Value", "option2Name", "option2Value", "metafields.custom.material",
           "metafields.custom.colour", "TYPE", "ORDER", "id", "HASH", "COMMAND"]


def cell(h, p, v, variants):
    """The cell of column h in the row of product p (variant v, 0 for the product row)."""
    if h == "TYPE":
        return "PRODUCT" if v == 0 else "PRODUCT_VARIANT"
    if h == "ORDER":
        return "" if v == 0 else str(v)
    if h in ("id", "HASH"):
        return ""  # new products: nothing the store must be asked about first
    if h == "COMMAND":
        return "CREATE"
    if v == 0:
        product = {
            "handle": f"product-{p}", "title": f'Product "number" {p}', "vendor": f"Vendor {p % 50}",
            "productType": "Shirts", "status": "ACTIVE",
            "description": f"<p>A fine product, number {p}, made with care.</p>",
            "tags": '["summer","cotton","sale"]', "variantsCount": str(variants),
            "image1Src": f"https://cdn.example.com/p/{p}/1.jpg", "image1Alt": f"Photo 1 of product {p}",
            "metafields.custom.material": "Cotton", "metafields.custom.colour": f"Colour {p % 10}",
        }
        return product.get(h, "")
    variant = {
        "sku": f"SKU-{p}-{v}", "barcode": f"40000{p}{v}", "price": "19.99", "compareAtPrice": "24.99",
        "taxable": "true", "cost": "7.50", "weight": "0.25", "weightUnit": "KILOGRAMS", "option1Name": "Size",
        "option1Value": "XSMLX"[(v - 1) % 5] + ("L" if v == 5 else ""), "option2Name": "Colour",
        "option2Value": "Blue",
    }
    return variant.get(h, "")


def product_csv(products, variants=4):
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\r\n")
    w.writerow(COLUMNS)
    for p in range(1, products + 1):
        for v in range(variants + 1):
            w.writerow([cell(h, p, v, variants) for h in COLUMNS])
    return out.getvalue()


def descendants(root):
    """The pids below `root`, with their command names."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append((int(pid), name))
    found, todo = [], [root]
    while todo:
        for pid, name in children.get(todo.pop(), []):
            found.append((pid, name))
            todo.append(pid)
    return found


def status_kb(pid, field):
    """A memory figure of /proc/PID/status in kB (VmHWM: the peak, VmRSS: now); 0 once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            m = re.search(rf"^{field}:\s+(\d+) kB", f.read(), re.M)
            return int(m.group(1)) if m else 0
    except OSError:
        return 0


def walk(args, csv_text):
    """One walk of the road with `csv_text` as the picked file: its figures and the web process's peak."""
    with Session("velmorada-bench-import-", args.standin) as s:
        files = os.path.join(s.home, "files")
        os.makedirs(files)
        with open(os.path.join(files, "products.csv"), "w", encoding="utf-8", newline="") as f:
            f.write(csv_text)
        road = os.path.join(HERE, "import_screen.js")
        proc = subprocess.Popen([args.driver, "--lib", args.lib, "--road", road, "--artifacts", args.artifacts,
                                 "--files", files, "--opened", s.opened],
                                env=s.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        figures, lines, err = {}, [], []
        peak = {"web": 0, "at_screen": None}

        def read(stream, into):
            # The page's console lines come out of the web process, on either stream.
            for line in stream:
                into.append(line)
                m = re.search(r"BENCH (\w+) (\{.*\})", line)
                if m:
                    figures[m.group(1)] = json.loads(m.group(2))
                    if m.group(1) == "screen":
                        peak["at_screen"] = peak["web"]

        readers = [threading.Thread(target=read, args=(proc.stdout, lines)),
                   threading.Thread(target=read, args=(proc.stderr, err))]
        for t in readers:
            t.start()
        samples = []  # (wall time in ms, resident kB) of the web process
        while proc.poll() is None:
            for pid, name in descendants(proc.pid):
                if name.startswith("WebKitWebProces"):
                    peak["web"] = max(peak["web"], status_kb(pid, "VmHWM"))
                    samples.append((time.time() * 1000, status_kb(pid, "VmRSS")))
            time.sleep(0.02)
        for t in readers:
            t.join()
        if proc.returncode != 0 or "screen" not in figures or "reference" not in figures:
            print("".join(lines)[-4000:])
            print("".join(err)[-4000:])
            s.print_log_tail()
            raise SystemExit(f"the walk failed (status {proc.returncode}, figures {sorted(figures)})")
        figures["web_peak_mb"] = (peak["at_screen"] or peak["web"]) / 1024
        picked, answered, painted = figures["screen"]["wall"]

        def most(a, b):
            return max([kb for t, kb in samples if a <= t < b] or [0]) / 1024

        figures["phases_mb"] = {"before the pick": most(0, picked), "pick to answer": most(picked, answered),
                                "answer to counts": most(answered, painted + 1),
                                "after": most(painted + 1, float("inf"))}
        # The counts shown, against the planner's own account of the last plan it built.
        built = re.findall(r"import plan built upsert=(\d+) delete=(\d+) variant_delete=(\d+) skipped=(\d+) "
                           r"unchanged=(\d+)", s.log_text())
        shown = figures["reference"]["shown"]
        if not built or [int(x) for x in built[-1]] != [shown[k] for k in
                                                         ("upsert", "delete", "variantDelete", "skipped", "unchanged")]:
            raise SystemExit(f"the counts shown {shown} are not the planner's {built[-1:] or 'none'}")
        return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--standin", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--artifacts", default=os.path.join(os.getcwd(), "build", "artifacts", "bench"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--products", type=int, default=20000)
    args = ap.parse_args()

    files = {"100k": product_csv(args.products), "25": product_csv(5)}
    rows = {k: t.count("\r\n") - 1 for k, t in files.items()}
    runs = {k: [] for k in files}
    for r in range(args.rounds):
        for k in ("25", "100k"):
            runs[k].append(walk(args, files[k]))
            f = runs[k][-1]
            print(f"round {r + 1}, {rows[k]} rows: answer to counts {f['screen']['answerToCountsMs']:.0f} ms, "
                  f"longest block {f['screen']['longestGapMs']:.0f} ms, web process {f['web_peak_mb']:.0f} MB; "
                  f"longest gaps [ms, ended at ms from the answer, after]: {f['screen']['worst']}; timer gaps {f['screen']['worstTicks']}; "
                  f"resident MB by phase {{{', '.join(f'{k}: {v:.0f}' for k, v in f['phases_mb'].items())}}}; "
                  f"marks [name, ms from the answer]: {f['screen']['marks']}",
                  flush=True)

    def med(k, get):
        return statistics.median(get(f) for f in runs[k])

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    big, small = "100k", "25"
    b = runs[big][-1]
    print(f"\nproduct import screen, real window, medians of {args.rounds} interleaved rounds (load {' '.join(load)})")
    print(f"file: {rows[big]} rows x {len(COLUMNS)} columns ({len(files[big]) / 1e6:.1f} MB); plan: "
          f"{b['reference']['upserts']} upserts, {b['reference']['metafields']} metafield lines, "
          f"answer {b['reference']['chars'] / 1e6:.1f} M characters "
          f"({'fetched from the shell' if b['screen']['heldAnswer'] else 'through the bridge'}; "
          f"{b['screen'].get('linesHeld', 0)} parts' lines held in the shell), {b['screen']['builds']} builds")
    for label, get, unit in [
        ("plan answer to counts painted", lambda f: f["screen"]["answerToCountsMs"], "ms"),
        ("longest frame gap, pick to counts", lambda f: f["screen"]["longestGapMs"], "ms"),
        ("  of those after the answer", lambda f: f["screen"]["longestGapAfterAnswerMs"], "ms"),
        ("longest page-thread block (5 ms timer)", lambda f: f["screen"]["longestTaskGapMs"], "ms"),
        ("pick to plan answer", lambda f: f["screen"]["pickToAnswerMs"], "ms"),
        ("web process peak RSS", lambda f: f["web_peak_mb"], "MB"),
    ]:
        print(f"  {label:44} {med(big, get):8.0f} {unit}   {rows[small]}-row file: {med(small, get):6.0f} {unit}")
    print(f"  {'reference: JSON.parse of the plan answer':44} {med(big, lambda f: f['reference']['parseMs']):8.0f} ms"
          f"   {rows[small]}-row file: {med(small, lambda f: f['reference']['parseMs']):6.1f} ms")
    print("goal: counts < 1000 ms after the answer, no block > 100 ms, web process < 400 MB\n"
          "(a frame gap is the window not painting: the page's thread or the window's own main thread busy)")


if __name__ == "__main__":
    main()
