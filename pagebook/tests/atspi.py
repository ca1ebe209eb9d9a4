#!/usr/bin/python3
"""Drives the real page-book program as a screen reader would, for the end-to-end test.

Usage (inside its own session bus, under an X display):
    dbus-run-session -- /usr/bin/python3 atspi.py PROGRAM FOLDER OUTDIR STEP...

Starts the accessibility bus, then PROGRAM from FOLDER, and carries out the steps in order:
    press:NAME>NAME>...   activates the control or menu item found by its accessible names,
                          each name looked for below the one before
    page:HEADING          waits until the web view shows a document of that name, then
                          reports its headings and pictures (with their screen extents) and
                          saves a screenshot of the screen as OUTDIR/<step>.png
    showing:WINDOW        waits until the window of that name is on the screen
    key:KEYS              presses the keys with xdotool (alt+Left, ctrl+f, Escape)
    type:TEXT             types the text with xdotool
    button:N              clicks mouse button N (8 back, 9 forward) over the page shown
    label:TEXT            waits until a label or button reading TEXT is on the screen
    gone:NAME             waits until the control of that name is no longer on the screen
Each step prints one JSON line; the test judges them. Exits 0 when every step could be
carried out, 1 when one timed out (the line says which).
"""

import json
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 30.0


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(root, name, roles=None):
    for node in walk(root):
        try:
            if node.name == name and (roles is None or node.getRoleName() in roles):
                return node
        except Exception:
            continue
    return None


def wait_for(probe, what):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    print(json.dumps({"timeout": what}, ensure_ascii=False), flush=True)
    sys.exit(1)


def press(app, path):
    node = app
    for name in path.split(">"):
        node = wait_for(lambda: find(node, name), name)
    action = node.queryAction()
    action.doAction(0)
    print(json.dumps({"pressed": path}, ensure_ascii=False), flush=True)


def document(app, heading):
    for node in walk(app):
        try:
            if node.getRoleName() == "document web" and node.name == heading:
                return node
        except Exception:
            continue
    return None


def contents(doc):
    headings, pictures = [], []
    for node in walk(doc):
        role = node.getRoleName()
        if role == "heading":
            headings.append(node.name)
        elif role == "image":
            x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pictures.append({"name": node.name, "x": x, "y": y, "width": w, "height": h})
    return headings, pictures


def page(app, heading, shot):
    wait_for(lambda: document(app, heading), heading)
    # The document is named when its text arrives; its pictures may come later. Looked at
    # until every picture has a size and two looks in a row agree; a page whose pictures
    # never come is reported as it stands when the time is up, for the test to judge.
    deadline = time.time() + TIMEOUT
    last = None
    while True:
        try:
            now = contents(document(app, heading))
        except Exception:
            now = None
        settled = now is not None and now == last and now[1] and all(
            p["width"] > 0 and p["height"] > 0 for p in now[1])
        if settled or time.time() >= deadline:
            break
        last = now
        time.sleep(0.2)
    headings, pictures = now if now is not None else ([], [])
    subprocess.run(["import", "-window", "root", shot], check=True)
    print(json.dumps({"page": heading, "headings": headings, "pictures": pictures, "screenshot": shot},
                     ensure_ascii=False), flush=True)


def showing(app, title):
    def probe():
        node = find(app, title, {"filler", "frame", "window", "dialog"})
        return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)
    wait_for(probe, title)
    print(json.dumps({"showing": title}, ensure_ascii=False), flush=True)


def shown(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def shown_named(app, name):
    for node in walk(app):
        try:
            if node.name == name and shown(node):
                return node
        except Exception:
            continue
    return None


def label(app, text):
    wait_for(lambda: shown_named(app, text), text)
    print(json.dumps({"label": text}, ensure_ascii=False), flush=True)


def gone(app, name):
    wait_for(lambda: shown_named(app, name) is None, "gone " + name)
    print(json.dumps({"gone": name}, ensure_ascii=False), flush=True)


def keys(argument):
    subprocess.run(["xdotool", "key", "--delay", "50"] + argument.split(" "), check=True)
    print(json.dumps({"keys": argument}, ensure_ascii=False), flush=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)
    print(json.dumps({"typed": text}, ensure_ascii=False), flush=True)


def button(app, number):
    def page_area():
        for node in walk(app):
            try:
                if node.getRoleName() == "document web" and shown(node):
                    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if w > 0 and h > 0:
                        return x + w // 2, y + h // 2
            except Exception:
                continue
        return None
    x, y = wait_for(page_area, "the page to click on")
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", number], check=True)
    print(json.dumps({"button": number}, ensure_ascii=False), flush=True)


def main():
    program, folder, outdir = sys.argv[1:4]
    steps = sys.argv[4:]
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    # The program registers with the accessibility bus when it starts: it must be up first.
    wait_for(lambda: subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                                     "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
             "the accessibility bus")
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                # Chromium builds the page's accessible tree only when asked to.
                "QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility"})
    child = subprocess.Popen([program, folder], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        name = os.path.basename(program)
        app = wait_for(lambda: application(name), "application " + name)
        for number, step in enumerate(steps):
            kind, _, argument = step.partition(":")
            if kind == "press":
                press(app, argument)
            elif kind == "page":
                page(app, argument, os.path.join(outdir, "%02d.png" % number))
            elif kind == "showing":
                showing(app, argument)
            elif kind == "key":
                keys(argument)
            elif kind == "type":
                type_text(argument)
            elif kind == "button":
                button(app, argument)
            elif kind == "label":
                label(app, argument)
            elif kind == "gone":
                gone(app, argument)
        print(json.dumps({"running": child.poll() is None}), flush=True)
    finally:
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
        bus.terminate()


if __name__ == "__main__":
    main()
