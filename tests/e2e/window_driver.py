#!/usr/bin/python3
"""Drives the program's real window the way a user's assistive tool would: controls are found by
their accessible name over the accessibility bus (AT-SPI) and pressed through their action;
pictures of the window are taken from the X server.

Usage: window_driver.py <app> click NAME [SECONDS]
         presses the one control named NAME, or else the one whose name starts with "NAME "
         (a sidebar entry is named by its label and its description)
       window_driver.py <app> wait TEXT [SECONDS]
         waits until some part of the page is named TEXT, or a name holds it
       window_driver.py <app> pressed NAME [SECONDS]
         waits until a control named NAME (matched as for click) is pressed or checked
       window_driver.py <app> settled [SECONDS]
         waits until no part of the page is busy
       window_driver.py <app> choose-file TITLE PATH [SECONDS]
         in the application's file chooser called TITLE, whose location field is open (ctrl+L),
         puts PATH into that field (the caller then presses Enter: the chooser takes neither
         the field's nor the "Open" button's accessible action)
       window_driver.py <app> labels TITLE
         prints the texts of the application's window called TITLE (a message box), one a line
       window_driver.py <app> tab-walk NAME PRESSES
         gives the keyboard focus to the part named NAME, then presses Tab until the focus has
         passed a table's rows (at most PRESSES times), and prints each part it reaches: its row
         (-1 outside the rows), its role and its name, tab-separated; fails when a press leaves
         the focus on the page itself or on nothing, brings it back to a part it already
         reached, or moves it to an earlier row
       window_driver.py <app> shot WINDOW FILE
         saves the X window WINDOW as a PNG; prints "<mean brightness 0-255> <distinct colours>"
       window_driver.py <app> colour WINDOW RRGGBB [TOLERANCE]
         prints how many pixels of WINDOW have that colour, each channel within TOLERANCE
         (default 0: exactly)
Waits up to 90 s for the application's web page, then up to SECONDS (default 30) for the rest, both
times QUORLANE_TIMEOUT_SCALE (CTest's factor for a slow or busy machine).
Exits 0 on success, 1 when what was asked for did not come in time.
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Atspi, Gdk, GdkPixbuf, GdkX11, GLib  # noqa: E402

CLICKABLE = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.LINK,
             Atspi.Role.MENU_ITEM, Atspi.Role.PAGE_TAB, Atspi.Role.RADIO_BUTTON,
             Atspi.Role.CHECK_BOX}
PAGE_SECONDS = 90


def walk(node, depth=0, last_first=False):
    """Every accessible below `node`, depth first, from the first child or from the last; parts
    that vanish meanwhile are skipped."""
    if node is None or depth > 60:
        return
    yield node
    try:
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return
    for child in reversed(children) if last_first else children:
        yield from walk(child, depth + 1, last_first)


def name_of(node):
    try:
        return node.get_name() or ""
    except GLib.Error:
        return ""


def role_of(node):
    try:
        return node.get_role()
    except GLib.Error:
        return None


def page(app_name):
    """The web document of the application, once it shows something."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or name_of(app).lower() != app_name.lower():
            continue
        for node in walk(app):
            if role_of(node) == Atspi.Role.DOCUMENT_WEB and node.get_child_count() > 0:
                return node
    return None


def below(document, roles=(), states=()):
    """The accessibles below `document` of any of `roles` and in all of `states` (each when
    given), asked of the page in one call: walking the tree asked once or more per node, and on a
    busy machine each answer waits its turn in the program, the bus and this script."""
    rule = Atspi.MatchRule.new(Atspi.StateSet.new(list(states)), Atspi.CollectionMatchType.ALL,
                               {}, Atspi.CollectionMatchType.ALL,
                               list(roles), Atspi.CollectionMatchType.ANY,
                               [], Atspi.CollectionMatchType.ALL, False)
    try:
        return document.get_matches(rule, Atspi.CollectionSortOrder.CANONICAL, 0, True)
    except GLib.Error:
        return []


def controls(document, name):
    """The controls named `name`, else those whose name starts with `name` and a space."""
    exact, prefixed = [], []
    for node in below(document, roles=CLICKABLE):
        found = name_of(node)
        if found == name:
            exact.append(node)
        elif found.startswith(name + " "):
            prefixed.append(node)
    return exact or prefixed


def control(document, name):
    """The one control `name` stands for; None while there is none or more than one."""
    found = controls(document, name)
    return found[0] if len(found) == 1 else None


def named(document, text):
    return next((n for n in [document, *below(document)] if text in name_of(n)), None)


def settled(document):
    """The document once no part of it is busy (a report while its reply is on the way)."""
    return None if below(document, states=[Atspi.StateType.BUSY]) else document


def pressed(document, name):
    def is_pressed(node):
        states = node.get_state_set()
        return states.contains(Atspi.StateType.PRESSED) or states.contains(Atspi.StateType.CHECKED)
    return next((n for n in controls(document, name) if is_pressed(n)), None)


def application(app_name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name_of(app).lower() == app_name.lower():
            return app
    return None


def location_field(app_name, title):
    """The editable, showing text field of the application's window called `title`."""
    app = application(app_name)
    for i in range(app.get_child_count() if app is not None else 0):
        window = app.get_child_at_index(i)
        if window is None or name_of(window) != title:
            continue
        for node in walk(window):
            states = node.get_state_set()
            if (role_of(node) == Atspi.Role.TEXT and states.contains(Atspi.StateType.EDITABLE)
                    and states.contains(Atspi.StateType.SHOWING)):
                return window, node
    return None


def choose_file(app_name, title, path, seconds):
    """Typed keys race the field's completion of folder names; the text is set whole."""
    found = wait(lambda: location_field(app_name, title), seconds)
    if found is None:
        print(f"no location field in a window called {title!r}", file=sys.stderr)
        return 1
    _, field = found
    field.set_text_contents(path)
    if Atspi.Text.get_text(field, 0, -1) != path:
        print("the location field did not take the path", file=sys.stderr)
        return 1
    return 0


def labels(app_name, title):
    app = application(app_name)
    for i in range(app.get_child_count() if app is not None else 0):
        window = app.get_child_at_index(i)
        if window is not None and name_of(window) == title:
            for node in walk(window):
                if role_of(node) == Atspi.Role.LABEL and name_of(node):
                    print(name_of(node))
            return 0
    return 1


def focused(document):
    """The part of the page that has the keyboard focus; None while the page itself or nothing
    has it."""
    found = below(document, states=[Atspi.StateType.FOCUSED])
    return found[-1] if found else None


def row_of(node):
    """The index of the table row holding `node`, or -1."""
    at = node
    for _ in range(60):
        if at is None:
            return -1
        if role_of(at) == Atspi.Role.TABLE_ROW:
            return at.get_index_in_parent()
        try:
            at = at.get_parent()
        except GLib.Error:
            return -1
    return -1


def place_of(node):
    """What tells a part from the others: its row, name and box in the window."""
    box = node.get_extents(Atspi.CoordType.WINDOW)
    return row_of(node), name_of(node), box.x, box.y


# The last part of the history's tab order.
LAST_STOP = "Last Page"


def tab_walk(document, name, presses):
    start = next((n for n in below(document) if name_of(n) == name), None)
    if start is None or not start.grab_focus():
        print(f"no part named {name!r} takes the focus", file=sys.stderr)
        return 1
    previous = wait(lambda: focused(document), 10)
    seen = {place_of(previous)} if previous is not None else set()
    row = -1
    for press in range(1, presses + 1):
        Atspi.generate_keyboard_event(0xFF09, None, Atspi.KeySynthType.SYM)
        # The focus moves after the key is handled: the first part that is not the one before.
        now = wait(lambda: next((n for n in [focused(document)] if n is not None and
                                 place_of(n) != place_of(previous)), None), 5)
        if now is None:
            # Past the pager's last button the focus leaves the page: the walk is over.
            if previous is not None and name_of(previous) == LAST_STOP:
                return 0
            print(f"press {press}: the focus stayed or fell to the page", file=sys.stderr)
            return 1
        place = place_of(now)
        print(f"{place[0]}\t{now.get_role_name()}\t{place[1]}", flush=True)
        # Past the pager's last button the walk has left the history: to the page's footer, whose
        # database path takes a tab stop where a busy machine's wider CPU figure cuts it.
        if previous is not None and name_of(previous) == LAST_STOP and place[0] < 0:
            return 0
        if place in seen:
            print(f"press {press}: the focus came back to {place[1]!r}", file=sys.stderr)
            return 1
        if 0 <= place[0] < row:
            print(f"press {press}: the focus went back to row {place[0]} from {row}", file=sys.stderr)
            return 1
        if place[0] < 0 <= row:
            return 0
        seen.add(place)
        row = max(row, place[0])
        previous = now
    return 0


def wait(condition, seconds):
    # CTest's factor for a slow or busy machine.
    deadline = time.monotonic() + seconds * float(os.environ.get("QUORLANE_TIMEOUT_SCALE", "1"))
    while True:
        found = condition()
        if found is not None or time.monotonic() >= deadline:
            return found
        time.sleep(0.3)


def window_pixels(xid):
    display = Gdk.Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, xid)
    return Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height())


def rgb_triples(pixbuf):
    data = pixbuf.get_pixels()
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    for y in range(pixbuf.get_height()):
        row = data[y * stride:y * stride + pixbuf.get_width() * channels]
        for x in range(0, len(row), channels):
            yield row[x], row[x + 1], row[x + 2]


def shot(xid, path):
    pixbuf = window_pixels(xid)
    pixbuf.savev(path, "png", [], [])
    # Every fourth row and column is enough to tell a blank or a dark window.
    small = pixbuf.scale_simple(pixbuf.get_width() // 4, pixbuf.get_height() // 4,
                                 GdkPixbuf.InterpType.NEAREST)
    total, colours, count = 0, set(), 0
    for r, g, b in rgb_triples(small):
        total += (299 * r + 587 * g + 114 * b) // 1000
        colours.add((r, g, b))
        count += 1
    print(f"{total // max(count, 1)} {len(colours)}")
    return 0


def colour(xid, hex_rgb, tolerance):
    """Counted a row at a time in bytes operations: a window's million pixels one by one in
    Python took seconds, and on a busy machine far longer, for each count."""
    wanted = tuple(int(hex_rgb[i:i + 2], 16) for i in (0, 2, 4))
    near = [bytes(int(abs(value - channel) <= tolerance) for value in range(256))
            for channel in wanted]
    pixbuf = window_pixels(xid)
    data = pixbuf.get_pixels()
    stride, channels, width = pixbuf.get_rowstride(), pixbuf.get_n_channels(), pixbuf.get_width()
    count = 0
    for y in range(pixbuf.get_height()):
        row = data[y * stride:y * stride + width * channels]
        # A byte of 1 per pixel whose channel is near; a pixel counts when all three are.
        hits = -1
        for channel in range(3):
            hits &= int.from_bytes(row[channel::channels].translate(near[channel]), "big")
        count += hits.bit_count()
    print(count)
    return 0


def main():
    app_name, command, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if command == "shot":
        Gdk.init([])
        return shot(int(args[0], 0), args[1])
    if command == "colour":
        Gdk.init([])
        return colour(int(args[0], 0), args[1].lstrip("#"), int(args[2]) if len(args) > 2 else 0)
    if command == "labels":
        return labels(app_name, args[0])
    if command == "choose-file":
        return choose_file(app_name, args[0], args[1], float(args[2]) if len(args) > 2 else 30)
    # The page's verbs: "settled" takes no name, the others a name first.
    name = args.pop(0) if command != "settled" else ""
    seconds = float(args[0]) if args else 30
    document = wait(lambda: page(app_name), PAGE_SECONDS)
    if document is None:
        print(f"no web page in {app_name!r}", file=sys.stderr)
        return 1
    if command == "tab-walk":
        return tab_walk(document, name, int(seconds))
    if command == "click":
        found = wait(lambda: control(document, name), seconds)
        if found is None:
            print(f"no single control named {name!r}", file=sys.stderr)
            return 1
        found.do_action(0)
        return 0
    conditions = {"wait": named, "pressed": pressed, "settled": lambda document, _: settled(document)}
    if command not in conditions:
        print(__doc__, file=sys.stderr)
        return 2
    found = wait(lambda: conditions[command](document, name), seconds)
    if found is None:
        print(f"{command} {name!r}: not seen in {seconds:.0f} s", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
