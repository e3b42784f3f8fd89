#!/usr/bin/python3
"""Times one start of the program in its real window: from the start to the window being shown,
to the page showing anything (a picture of more than a few colours), and to the page showing TEXT
(a text that the dashboard shows only once its data has come). Meanwhile it samples, every
2 ms, what the window's thread is doing (/proc's syscall file of the program's first thread):
in poll it waits in the main loop for work; anywhere else it is handling something, and in futex
it waits on a lock another thread holds; counted from the window being shown. It prints one line:
  <to window s> <window to shell s> <window to TEXT s> <longest away from the loop ms>
  <longest in futex ms> <samples in futex>
with "-" for what did not come within SECONDS. The sampling stops HOLD seconds after TEXT.

Usage: first_paint.py PID TITLE TEXT [SECONDS] [HOLD]
"""
import subprocess
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 3)[0] + "/tests/e2e")
import window_driver  # noqa: E402
from window_driver import Gdk, GdkPixbuf  # noqa: E402

IDLE_CALLS = {"7", "271"}  # poll, ppoll
FUTEX = "202"


class Sampler(threading.Thread):
    """The longest runs away from poll and inside futex of the program's first thread."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.path = f"/proc/{pid}/task/{pid}/syscall"
        self.stop = threading.Event()
        self.counting = threading.Event()
        self.longest_away = self.longest_futex = 0.0
        self.futex_samples = 0

    def run(self):
        away_since = futex_since = None
        while not self.stop.is_set():
            if not self.counting.is_set():
                time.sleep(0.002)
                continue
            try:
                with open(self.path) as f:
                    call = f.read().split(" ", 1)[0].strip()
            except OSError:
                return
            now = time.monotonic()
            if call in IDLE_CALLS:
                away_since = None
            elif away_since is None:
                away_since = now
            else:
                self.longest_away = max(self.longest_away, now - away_since)
            if call != FUTEX:
                futex_since = None
            else:
                self.futex_samples += 1
                if futex_since is None:
                    futex_since = now
                self.longest_futex = max(self.longest_futex, now - futex_since)
            time.sleep(0.002)


def visible_window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True).stdout.split()
    return int(found[0]) if found else None


def shows_something(xid):
    try:
        pixbuf = window_driver.window_pixels(xid)
    except Exception:  # the window may not be drawable yet
        return False
    if pixbuf is None:
        return False
    small = pixbuf.scale_simple(pixbuf.get_width() // 4, pixbuf.get_height() // 4,
                                GdkPixbuf.InterpType.NEAREST)
    return len(set(window_driver.rgb_triples(small))) > 100


def shows_text(text):
    document = window_driver.page("quorlane")
    return document is not None and window_driver.named(document, text) is not None


def main():
    pid, title, text = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 120
    hold = float(sys.argv[5]) if len(sys.argv) > 5 else 5
    Gdk.init([])
    start = time.monotonic()
    sampler = Sampler(pid)
    sampler.start()
    deadline = start + seconds
    window = shown = shell = painted = None
    while time.monotonic() < deadline and painted is None:
        if window is None:
            window = visible_window(title)
            shown = time.monotonic() if window is not None else None
            if window is not None:
                sampler.counting.set()
        elif shell is None:
            shell = time.monotonic() if shows_something(window) else None
        if window is not None and shows_text(text):
            painted = time.monotonic()
        time.sleep(0.02)
    if painted is not None:
        time.sleep(hold)
    sampler.stop.set()
    sampler.join()

    def since(t, origin):
        return "-" if t is None or origin is None else f"{t - origin:.2f}"
    print(since(shown, start), since(shell, shown), since(painted, shown),
          f"{sampler.longest_away * 1000:.0f}", f"{sampler.longest_futex * 1000:.0f}",
          sampler.futex_samples)
    return 0 if painted is not None else 1


if __name__ == "__main__":
    sys.exit(main())
