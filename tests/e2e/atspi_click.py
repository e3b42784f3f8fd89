#!/usr/bin/python3
"""Clicks a control of a running program by its accessible name, through the accessibility bus
(AT-SPI), the way a screen reader or a user's assistive tool would.

Usage: atspi_click.py <application name> <accessible name> [seconds]
Waits up to 90 s for the application's web page to appear, then up to [seconds] (default 15) for
the control. Exits 0 once the control's first action (press or click) ran, 1 when it did not
appear in time.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CLICKABLE = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.LINK,
             Atspi.Role.MENU_ITEM, Atspi.Role.PAGE_TAB, Atspi.Role.RADIO_BUTTON}
PAGE_SECONDS = 90


def walk(node, depth=0):
    """Every accessible below `node`, depth first; parts that vanish meanwhile are skipped."""
    if node is None or depth > 60:
        return
    yield node
    try:
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except gi.repository.GLib.Error:
        return
    for child in children:
        yield from walk(child, depth + 1)


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == name.lower():
            return app
    return None


def page_shown(app):
    return any(n.get_role() == Atspi.Role.DOCUMENT_WEB and n.get_child_count() > 0
               for n in walk(app))


def control(app, name):
    for node in walk(app):
        try:
            if node.get_name() == name and node.get_role() in CLICKABLE:
                return node
        except gi.repository.GLib.Error:
            continue
    return None


def wait(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.5)
    return None


def main():
    app_name, name = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15
    app = wait(lambda: (lambda a: a if a is not None and page_shown(a) else None)(
        application(app_name)), PAGE_SECONDS)
    if app is None:
        print(f"no web page in {app_name!r}", file=sys.stderr)
        return 1
    found = wait(lambda: control(app, name), seconds)
    if found is None:
        print(f"no control named {name!r} in {app_name!r}", file=sys.stderr)
        return 1
    found.do_action(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
