#!/usr/bin/python3
"""Clicks a control of a running program by its accessible name, through the accessibility bus
(AT-SPI), the way a screen reader or a user's assistive tool would.

Usage: atspi_click.py <application name> <accessible name> [seconds to wait]
Exits 0 once the control's first action (press or click) ran, 1 when it did not appear in time.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CLICKABLE = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.LINK,
             Atspi.Role.MENU_ITEM, Atspi.Role.PAGE_TAB, Atspi.Role.RADIO_BUTTON}


def find(node, name, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if node.get_name() == name and node.get_role() in CLICKABLE:
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def main():
    app_name, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 60)
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_name() != app_name:
                continue
            control = find(app, name)
            if control is not None:
                control.do_action(0)
                return 0
        time.sleep(0.5)
    print(f"no control named {name!r} in {app_name!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
