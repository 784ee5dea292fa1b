"""The real window in a desktop session of its own (session.py: Xvfb, private session bus,
notification stand-in, temporary XDG home, a browser that records URLs).

Runs the shell through velmorada-shell-test, lets it run window_steps.js in the page, inspects the
window with xwininfo/xprop, closes it with Ctrl+Q, and checks what the program left behind: the settings file,
the notifications the stand-in received, the URLs handed to the browser and the log.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

from session import IDENTIFIER, Session, wait_for


class Checks:
    def __init__(self):
        self.failures = []

    def eq(self, name, actual, expected):
        if actual != expected:
            self.failures.append(f"{name}: expected {expected!r}, got {actual!r}")

    def true(self, name, cond, detail=""):
        if not cond:
            self.failures.append(f"{name}: {detail}")


def find_window(title, env):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, env=env).stdout
    for line in tree.splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "' + re.escape(title) + r'": .* (\d+)x(\d+)\+', line)
        if m and (m.group(2), m.group(3)) != ("10", "10"):  # not the toolkit's 10x10 leader window
            return m.group(1)
    return None


def run(s, args):
    home, data_dir, env = s.home, s.data_dir, s.env
    os.makedirs(data_dir)
    with open(os.path.join(data_dir, "stores.json"), "w") as f:
        json.dump({"keepMe": 42, "stores": []}, f)
    broken = '{"stores": [1, 2'
    with open(os.path.join(data_dir, "broken.json"), "w") as f:
        f.write(broken)
    # The user's download folder, as xdg-user-dirs records it, and a folder to save into.
    downloads = os.path.join(home, "Fetched")
    exports = os.path.join(home, "exports")
    os.makedirs(downloads)
    os.makedirs(exports)
    with open(os.path.join(home, "config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
    chosen = os.path.join(exports, "chosen.csv")
    # Files a page's file inputs pick.
    picks = os.path.join(home, "picks")
    os.makedirs(picks)
    picked_csv, picked_json = os.path.join(picks, "products.csv"), os.path.join(picks, "notes.json")
    for path, text in ((picked_csv, "handle,title\r\ntee,Tee\r\n"), (picked_json, "{}\n")):
        with open(path, "w") as f:
            f.write(text)

    out = os.path.join(home, "result.json")
    log_out = open(os.path.join(home, "shell.out"), "w")
    shell = subprocess.Popen(
        [args.shell, "--steps", args.steps, "--out", out, "--dialogs", f"cancel,accept:{chosen},cancel,cancel,cancel,accept:{picked_csv},accept:{picked_json}",
         "--close-by-key"],
        env=env, stdin=subprocess.PIPE, stdout=log_out, stderr=subprocess.STDOUT)
    c = Checks()
    try:
        if not wait_for(out, 90):
            print("the shell did not finish its steps; output:")
            print(open(os.path.join(home, "shell.out")).read()[-6000:])
            s.print_log_tail(4000)
            return 1
        window = find_window("Velmorada", env)
        c.true("window titled Velmorada", window is not None, "no such window")
        if window:
            info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, env=env).stdout
            width = re.search(r"Width: (\d+)", info).group(1)
            height = re.search(r"Height: (\d+)", info).group(1)
            c.eq("window size", (width, height), ("1024", "768"))
            props = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME", "WM_NAME"],
                                   capture_output=True, text=True, env=env).stdout
            c.true("window title property", props.count('"Velmorada"') == 2, props)
    finally:
        shell.stdin.close()
        try:
            status = shell.wait(30)
        except subprocess.TimeoutExpired:
            shell.kill()
            status = "killed"
    c.eq("shell exit status after Ctrl+Q", status, 0)

    result = json.load(open(out))
    steps = result["steps"]
    shell_output = open(os.path.join(home, "shell.out")).read()

    boot = steps["boot"]
    c.eq("page mounted", boot.get("mounted"), True)
    c.eq("page url", boot.get("url"), "velmorada://app/index.html")
    c.eq("page is a secure context", boot.get("secure"), True)
    c.eq("bridge object", boot.get("bridge"), "function")
    c.eq("module script on the page", boot.get("moduleScript"), True)
    c.eq("no global script interface", boot.get("globalClient"), [])

    rt = steps["round_trip"]
    c.eq("version answer", rt.get("version"), {"ok": True, "value": "0.1.8"})
    c.eq("identifier answer", rt.get("identifier"), {"ok": True, "value": IDENTIFIER})
    c.eq("unknown command reply", rt.get("nope"), {"ok": False, "error": "Command nope not found"})
    c.eq("unknown command rejects with plain text", rt.get("nopeRejects"), {"ok": False, "error": "Command nope not found"})
    sync = rt.get("syncCommand", {})
    c.true("sync command resolves", sync.get("ok") is True and isinstance(sync.get("value"), dict), sync)
    c.eq("async command rejects from its thread", rt.get("asyncCommand"),
         {"ok": False, "error": "bulk operation has no result URL (still pending or no output)"})
    c.eq("concurrent calls", rt.get("concurrent"), [{"ok": True, "value": "Velmorada"}] * 5)

    bad = steps["malformed"]
    for key in ("notJson", "notText", "array", "noCmd", "cmdNotText"):
        c.true(f"malformed {key} refused", bad.get(key, {}).get("ok") is False
               and bad[key]["error"].startswith("invalid bridge message"), bad.get(key))
    for key, cmd in (("unknownGroup", "plugin:nope|thing"), ("noBar", "plugin:store"),
                     ("windowClose", "plugin:window|close"), ("windowResize", "plugin:window|set_size"),
                     ("openPath", "plugin:opener|open_path")):
        c.eq(f"{cmd} refused by name", bad.get(key), {"ok": False, "error": f"Command {cmd} not allowed on window main"})
    for key, cmd in (("notAvailable", "plugin:menu|new"), ("updaterCheck", "plugin:updater|check"),
                     ("sqlLoad", "plugin:sql|load")):
        c.eq(f"{cmd} not available", bad.get(key), {"ok": False, "error": f"Command {cmd} not available"})
    c.eq("bad plugin arguments", bad.get("missingArg"), {"ok": False, "error":
         "invalid args `rid` for command `plugin:store|get`: command plugin:store|get missing required key rid"})
    c.eq("bridge still answers", bad.get("stillAlive"), {"ok": True, "value": "Velmorada"})

    st = steps["store"]
    c.true("store id", isinstance(st.get("rid"), int) and st.get("again") == st.get("rid"), st)
    c.eq("unknown key readable", st.get("kept"), 42)
    c.eq("value round trip", st.get("back"), {"n": 1, "text": "ä"})
    c.eq("absent key", st.get("absent"), None)
    c.eq("delete", (st.get("deleted"), st.get("deletedAgain")), (True, False))
    c.eq("save", st.get("saved"), None)
    for key in ("climb", "absolute", "broken", "unknownRid"):
        c.true(f"store {key} refused", st.get(key, {}).get("ok") is False, st.get(key))
    c.true("broken file named", "broken.json" in st.get("broken", {}).get("error", ""), st.get("broken"))
    ha = steps.get("held_answers", {})
    c.true("large answer through the bridge when not asked by address", ha.get("plainChars", 0) > 1200000, ha)
    c.eq("large answer asked by address", (ha.get("askedKeys"), ha.get("address")), (["ok", "fetch"], True))
    c.eq("held answer is the bridge's reply text", ha.get("fetchedSame"), True)
    c.eq("held answer headers", (ha.get("type"), ha.get("cache")), ("application/gzip", "no-store"))
    c.eq("held answer given once", ha.get("again"), "failed")
    c.eq("guessed answer address", ha.get("guessed"), "failed")
    c.eq("frame of another origin gets no held answer", ha.get("foreign"), "failed")
    c.eq("the page still gets it after", ha.get("afterForeignSame"), True)
    c.eq("small answer through the bridge", ha.get("small"), {"ok": True, "value": 42})
    pp = steps.get("posted_parts", {})
    c.eq("posted message gets an address, parts added", (pp.get("address"), pp.get("second")), (True, ""))
    c.eq("frame of another origin adds no part", pp.get("foreign"), "failed")
    c.eq("posted message not readable", pp.get("read"), "failed")
    c.eq("posted message is the message", (pp.get("set"), pp.get("same")), (True, True))
    nothing = {"ok": False, "error": "invalid bridge message: nothing was posted at that address"}
    c.eq("posted message taken once", (pp.get("again"), pp.get("afterUse")), (nothing, "failed"))
    c.eq("guessed post address", (pp.get("guessed"), pp.get("guessedMessage")), ("failed", nothing))
    hl = steps.get("held_lines", {})
    c.eq("plan's lines held at an address, the rest of the plan the same", (hl.get("address"), hl.get("restSame")),
         (True, True))
    c.eq("held lines read by number, again and again", (hl.get("readSame"), hl.get("readAgainSame")), (True, True))
    c.eq("held lines refuse a query of another form", hl.get("badQuery"), "failed")
    c.eq("frame of another origin neither reads nor lets go of held lines", hl.get("foreign"), "failed")
    c.eq("held lines go in place of their address", hl.get("started"),
         {"ok": False, "error": hl.get("startOfText", {}).get("error", "(no error)")})
    c.eq("held lines let go", (hl.get("letGo"), hl.get("afterLetGo")), (200, "failed"))
    c.eq("lines let go are not sent", hl.get("startAfterLetGo"),
         {"ok": False, "error": "the plan's lines are no longer held for this page: build the plan again"})
    c.eq("after reload same store", steps["after_reload"].get("rid"), {"ok": True, "value": st.get("rid")})

    stores_file = os.path.join(data_dir, "stores.json")
    saved = json.load(open(stores_file))
    c.eq("stores.json keeps unknown keys", saved.get("keepMe"), 42)
    c.eq("stores.json holds the set value", saved.get("smokeTest"), {"n": 1, "text": "ä"})
    c.eq("stores.json saved at exit", saved.get("savedAtExit"), True)
    c.true("deleted key gone", "gone" not in saved, saved)
    c.eq("broken file untouched", open(os.path.join(data_dir, "broken.json")).read(), broken)
    c.true("nothing written outside", not os.path.exists(os.path.join(home, "data", "escape.json"))
           and not os.path.exists("/tmp/escape.json"), "escape.json exists")
    c.true("no temporary files left", not [f for f in os.listdir(data_dir) if ".tmp-" in f], os.listdir(data_dir))
    c.true("no database created", not os.path.exists(os.path.join(data_dir, "velmorada.db")), "velmorada.db exists")

    nt = steps["notifications"]
    c.eq("permission query", nt.get("granted"), True)
    c.eq("permission before request", nt.get("before"), "default")
    c.eq("permission request", (nt.get("requested"), nt.get("after")), ("granted", "granted"))
    c.eq("page notification shown", nt.get("shown"), "show")
    c.eq("direct notify", nt.get("direct"), {"ok": True, "value": None})
    c.eq("native notification sent", steps.get("nativeNotify"), "sent")
    received = s.notifications()
    titles = [(n["title"], n["body"]) for n in received]
    for expected in (("Page notification", "from the page"), ("Direct notification", "b"),
                     ("Native notification", "sent by native code")):
        c.true(f"stand-in received {expected[0]}", expected in titles, titles)
    c.true("notifications carry the application name", all(n["app"] == "Velmorada" for n in received), received)

    dl = steps["dialog"]
    c.eq("dismissed dialog", dl.get("dismissed"), {"ok": True, "value": None})
    c.eq("chosen path", dl.get("chosen"), {"ok": True, "value": chosen})
    c.eq("dialog again", dl.get("again"), {"ok": True, "value": None})
    c.eq("dialog of another kind", dl.get("otherKind"), {"ok": True, "value": None})
    c.eq("dialogs shown", len(result["dialogs"]), 7)
    # Nothing saved yet: the download folder; then the folder of the last CSV; another kind of
    # file keeps to the download folder.
    for d, name, folder, filters in zip(result["dialogs"][:4],
                                        ["products-export.csv"] * 3 + ["notes.json"],
                                        [downloads, downloads, exports, downloads],
                                        [["CSV"]] * 3 + [["JSON"]]):
        c.eq("dialog offers", d, {"currentName": name, "folder": folder, "filters": filters,
                                  "overwriteConfirmation": True, "save": True, "modal": True})
    c.eq("last save folder kept for the next start",
         json.load(open(os.path.join(data_dir, "save-folders.json"))), {"csv": exports})

    # A page's file inputs: dismissed, then a CSV picked through the same input, then any file
    # through an input without an accept list that takes several. Each dialog offers what its
    # input asked for, modal over the window, whatever the dialog before it offered.
    for name, told, files in (("file_input_dismissed", "cancel", []), ("file_input_picked", "change", ["products.csv"]),
                              ("file_input_any", "change", ["notes.json"])):
        c.eq(f"{name} outcome", steps[name], {"told": told, "files": files})
    csv_only = {"products.csv": True, "notes.json": False}
    for d, title, accepts in zip(result["dialogs"][4:], ["Select File", "Select File", "Select Files"],
                                 [csv_only, csv_only, {"products.csv": True, "notes.json": True}]):
        c.eq("open dialog offers", {k: d.get(k) for k in ("title", "accepts", "save", "modal", "filters")},
             {"title": title, "accepts": accepts, "save": False, "modal": True, "filters": []})

    op = steps["opener"]
    c.eq("opener https", op.get("https"), {"ok": True, "value": None})
    c.eq("opener mailto", op.get("mailto"), {"ok": True, "value": None})
    c.eq("opener file refused", op.get("file"),
         {"ok": False, "error": "URL file:///etc/passwd is not allowed by the opener's scope"})
    c.true("opener with a program refused", op.get("withProgram", {}).get("ok") is False, op.get("withProgram"))

    fl = steps["files"]
    c.eq("entry page", (fl.get("indexStatus"), fl.get("indexType"), fl.get("hasRoot")), (200, "text/html", True))
    c.eq("no content-security policy", fl.get("indexCsp"), None)
    c.eq("root serves the entry page", fl.get("rootSame"), True)
    c.eq("route serves the entry page", (fl.get("historySame"), fl.get("historyType")), (True, "text/html"))
    c.eq("unknown asset serves the entry page", (fl.get("unknownSame"), fl.get("unknownType")), (True, "text/html"))
    c.eq("module script served", (fl.get("moduleType"), fl.get("moduleIsIndex")), ("text/javascript", False))

    fr = steps["frames"]
    c.eq("sandboxed frame has no bridge", fr.get("sandboxed"), {"own": "undefined", "parentBridge": "blocked"})
    c.eq("same-origin frame has none of its own", (fr.get("sameOrigin") or {}).get("own"), "undefined")
    c.eq("data: frame never loads", fr.get("dataUrl"), "no message")

    nav = steps["navigate_away"]
    c.eq("navigation away refused", nav.get("after"), nav.get("before"))
    # The browser stand-in is started asynchronously; give every expected URL a moment to arrive.
    expected_urls = {"https://example.com/opened", "mailto:someone@example.com", "https://example.com/link",
                     "https://example.com/native"}
    urls = []
    end = time.time() + 5
    while time.time() < end and not expected_urls <= set(urls):
        urls = s.opened_urls()
        time.sleep(0.05)
    c.true("opener URLs reached the browser", "https://example.com/opened" in urls
           and "mailto:someone@example.com" in urls, urls)
    c.true("followed link went to the browser", "https://example.com/link" in urls, urls)
    c.eq("native open", steps.get("nativeOpen"), "opened")
    c.true("native open reached the browser", "https://example.com/native" in urls, urls)
    c.true("refused URLs never opened", "file:///etc/passwd" not in urls and "https://example.com/x" not in urls, urls)

    ar = steps["after_reload"]
    c.eq("reload on /history served the entry page", ar.get("loaded"), "velmorada://app/history")
    c.eq("interface restored after reload", (ar.get("mounted"), ar.get("bridge")), (True, "function"))

    c.eq("foreign page gets no bridge", steps["blank_page"], {"url": "about:blank", "bridge": "undefined"})
    fp = steps["foreign_post"]
    c.eq("message from a foreign page refused", fp.get("reply"),
         {"ok": False, "error": "only the application's own page may invoke commands"})

    log_text = s.log_text()
    c.true("log file holds velmorada starting", 'velmorada starting version="0.1.8"' in log_text, log_text[:500])
    c.true("foreign message logged at WARN", re.search(r"WARN .*bridge message refused: not from the application's page",
                                                        log_text) is not None, log_text[-2000:])
    c.true("refused message arguments not logged", "do-not-log-this" not in log_text, "argument in the log")
    refused = len(re.findall(r"WARN .*held answer request refused", log_text))
    c.true("held answer requests refused by the shell, their addresses not logged",
           refused >= 3 and "_answer/" not in log_text, f"{refused} refusals logged")

    if c.failures:
        print("FAILED:")
        for f in c.failures:
            print("  " + f)
        print("--- shell output ---")
        print(shell_output[-4000:])
        return 1
    print("window test passed")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shell", required=True)
    ap.add_argument("--standin", required=True)
    ap.add_argument("--steps", required=True)
    ap.add_argument("--keep", action="store_true", help="keep the temporary files")
    args = ap.parse_args()
    with Session("velmorada-window-", args.standin, keep=args.keep) as s:
        status = run(s, args)
        s.failed = status != 0
        return status


if __name__ == "__main__":
    sys.exit(main())
