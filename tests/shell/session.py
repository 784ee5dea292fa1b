"""A desktop session of its own for one run of the real window: an X server (Xvfb) on a display
it picks, a private session bus, the notification-service stand-in on that bus, a temporary home
with its XDG folders, and a default browser that only records the URLs it is handed.

    with Session("velmorada-road-", standin) as s:
        subprocess.run([...], env=s.env)
        s.notifications()   # what the stand-in received
        s.opened_urls()     # what was handed to the browser

Nothing of the machine's own session is used: the display, the bus and the home are the run's.
"""
import glob
import json
import os
import shutil
import subprocess
import tempfile
import time

IDENTIFIER = "com.velmorada.velmorada"
SCREEN = "1280x1024x24"


def wait_for(path, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.05)
    return False


def _read_line_from(cmd, env, seconds):
    """Starts `cmd` with a pipe whose write end it is told by "{fd}" in its arguments; answers the
    process and the first line it wrote there."""
    r, w = os.pipe()
    proc = subprocess.Popen([a.replace("{fd}", str(w)) for a in cmd], env=env, pass_fds=(w,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    line = b""
    end = time.time() + seconds
    os.set_blocking(r, False)
    while time.time() < end and not line.endswith(b"\n"):
        try:
            chunk = os.read(r, 256)
        except BlockingIOError:
            if proc.poll() is not None:
                break
            time.sleep(0.02)
            continue
        if not chunk:
            break
        line += chunk
    os.close(r)
    if not line.endswith(b"\n"):
        proc.kill()
        proc.wait()
        raise RuntimeError(f"{cmd[0]} did not start")
    return proc, line.decode().strip()


def _write_opener_handler(home, record):
    """A default browser for https, http and mailto that only records the URL it was given."""
    apps = os.path.join(home, "data", "applications")
    os.makedirs(apps, exist_ok=True)
    script = os.path.join(home, "record-url")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
    os.chmod(script, 0o755)
    with open(os.path.join(apps, "velmorada-test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                f"Exec={script} %u\n"
                "MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n")
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    with open(os.path.join(home, "config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for scheme in ("https", "http", "mailto"):
            f.write(f"x-scheme-handler/{scheme}=velmorada-test-browser.desktop\n")


class Session:
    def __init__(self, prefix, standin=None, keep=False):
        """`standin`: the notification-service stand-in to start on the bus, or None for none."""
        self.home = tempfile.mkdtemp(prefix=prefix)
        self.keep = keep
        self.data_dir = os.path.join(self.home, "data", IDENTIFIER)
        self.notified = os.path.join(self.home, "notifications.jsonl")
        self.opened = os.path.join(self.home, "opened.txt")
        self._standin_exe = standin
        self._procs = []
        self.failed = False
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_DIRS": os.path.join(self.home, "nowhere") + ":/usr/local/share:/usr/share",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "GTK_USE_PORTAL": "0",
            "NO_AT_BRIDGE": "1",
        })
        for name in ("VELMORADA_LOG", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"):
            env.pop(name, None)
        self.env = env

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        if exc[0] is not None:
            self.failed = True
        if self.failed or self.keep:
            print(f"(files kept in {self.home})")
        else:
            shutil.rmtree(self.home, ignore_errors=True)
        return False

    def _start(self):
        _write_opener_handler(self.home, self.opened)
        xvfb, display = _read_line_from(["Xvfb", "-displayfd", "{fd}", "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                        self.env, 30)
        self._procs.append(xvfb)
        self.env["DISPLAY"] = ":" + display
        bus, address = _read_line_from(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        "--print-address={fd}"], self.env, 30)
        self._procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if self._standin_exe is None:
            return
        ready = os.path.join(self.home, "standin.ready")
        standin = subprocess.Popen([self._standin_exe, self.notified, ready], env=self.env)
        self._procs.append(standin)
        if not wait_for(ready, 20):
            raise RuntimeError("notification stand-in did not start")

    def _stop(self):
        # The stand-in first, then the bus it is on, then the display.
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._procs = []

    def notifications(self):
        """Each notification the stand-in received: {app, title, body, ...}."""
        if not os.path.exists(self.notified):
            return []
        return [json.loads(line) for line in open(self.notified)]

    def opened_urls(self):
        return open(self.opened).read().split() if os.path.exists(self.opened) else []

    def log_text(self):
        return "".join(open(p).read() for p in sorted(glob.glob(os.path.join(self.data_dir, "logs", "velmorada.*"))))

    def print_log_tail(self, chars=3000):
        for p in sorted(glob.glob(os.path.join(self.data_dir, "logs", "velmorada.*"))):
            print(f"--- {p} (tail) ---")
            print(open(p).read()[-chars:])
