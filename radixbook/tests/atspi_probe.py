#!/usr/bin/python3
"""Reads the running textbook's windows as a screen reader does, over AT-SPI.

    atspi_probe.py text SUBSTRING TIMEOUT_S   prints the first shown label or text
                                              containing SUBSTRING
    atspi_probe.py absent SUBSTRING TIMEOUT_S waits until nothing shown contains SUBSTRING
    atspi_probe.py press NAME TIMEOUT_S       presses the shown (radio) button named NAME
    atspi_probe.py where NAME TIMEOUT_S       prints "X Y", the screen point at the centre
                                              of the shown (radio) button named NAME

Exits 1 when nothing matched within the timeout. The end-to-end test runs it in the
program's own session bus.
"""
import sys
import time

import pyatspi

APP_NAME = "radixbook"


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def nodes(node):
    """Every shown node under node, depth first."""
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from nodes(child)


def texts(node):
    """The words a node shows: its name, and the text of a text box."""
    try:
        yield node.name or ""
    except Exception:
        return
    try:
        text = node.queryText()
        yield text.getText(0, text.characterCount)
    except Exception:
        pass


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            return app
    return None


def search(predicate, timeout):
    """The first result of predicate over the shown nodes; looks at least once."""
    deadline = time.monotonic() + timeout
    while True:
        app = application()
        if app is not None:
            for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
                if window is None:
                    continue
                for node in nodes(window):
                    found = predicate(node)
                    if found is not None:
                        return found
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.2)


def absent(part, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if application() is not None and search(lambda n: next((t for t in texts(n) if part in t), None), 0) is None:
            return True
        time.sleep(0.2)
    return False


def main():
    command, argument, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
    if command == "text":
        found = search(lambda n: next((t for t in texts(n) if argument in t), None), timeout)
        if found is None:
            return 1
        print(found)
        return 0
    if command == "absent":
        return 0 if absent(argument, timeout) else 1
    if command == "press":
        def press(node):
            if node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON) and node.name == argument:
                node.queryAction().doAction(0)
                return True
            return None
        return 0 if search(press, timeout) else 1
    if command == "where":
        # The centre of a shown button on the screen, for a real mouse click.
        def where(node):
            if node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON) and node.name == argument:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    return "%d %d" % (box.x + box.width // 2, box.y + box.height // 2)
            return None
        found = search(where, timeout)
        if found is None:
            return 1
        print(found)
        return 0
    print("unknown command " + command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
