#!/usr/bin/python3
"""Times one start of the program in its real window: from the start to the window being shown,
and from there to the page showing TEXT (a text that the dashboard shows only once its data has
come), polled over the accessibility bus every 20 ms; the time is the start of the walk of the
page that found TEXT, and that walk's length is printed as the figure's resolution. Meanwhile it samples, every 2 ms, what the
window's thread is doing (/proc's syscall file of the program's first thread): in poll it waits
in the main loop for work; anywhere else it is handling something, and in futex it waits on a
lock another thread holds; counted from the window being shown. It prints one line:
  <to window s> <window to TEXT s> <walk ms> <longest away from the loop ms>
  <longest in futex ms> <samples in futex>
with "-" for what did not come within SECONDS. The sampling stops HOLD seconds after TEXT.

Usage: first_paint.py PID STARTED TITLE TEXT [SECONDS] [HOLD]
STARTED is when the program was started, in seconds since the epoch.
"""
import subprocess
import sys
import threading
import time

sys.path.insert(0, __file__.rsplit("/", 3)[0] + "/tests/e2e")
import window_driver  # noqa: E402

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


def shows(document, text):
    """Walked from the last child: the dashboard's charts come before its long timeline."""
    return any(text in window_driver.name_of(node)
               for node in window_driver.walk(document, last_first=True))


def visible_window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def main():
    pid, start, title, text = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 120
    hold = float(sys.argv[6]) if len(sys.argv) > 6 else 5
    sampler = Sampler(pid)
    sampler.start()
    deadline = start + seconds
    shown = painted = document = None
    walk = 0.0
    while time.time() < deadline and painted is None:
        if shown is None and visible_window(title) is not None:
            shown = time.time()
            sampler.counting.set()
        if shown is not None:
            # The page's document stays the same node while the page is not reloaded.
            document = document or window_driver.page("quorlane")
            began = time.time()
            if document is not None and shows(document, text):
                painted, walk = began, time.time() - began
        time.sleep(0.02)
    if painted is not None:
        time.sleep(hold)
    sampler.stop.set()
    sampler.join()

    def since(t, origin):
        return "-" if t is None or origin is None else f"{t - origin:.2f}"
    print(since(shown, start), since(painted, shown), f"{walk * 1000:.0f}",
          f"{sampler.longest_away * 1000:.0f}",
          f"{sampler.longest_futex * 1000:.0f}", sampler.futex_samples)
    return 0 if painted is not None else 1


if __name__ == "__main__":
    sys.exit(main())
