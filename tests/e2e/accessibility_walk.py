#!/usr/bin/env python3
"""Walks the accessibility trees of the app's settings and history windows and of its panel on
the real accessibility bus, as a screen reader sees them, and prints every control a user can
reach with Tab that has no name or no role: on every tab of the settings window, in the history
window and in the panel. Exits 1 when one was found, 2 when a window is missing."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "yippYippCPU"
WINDOWS = ["yippYippCPU Settings", "yippYippCPU History"]
PANEL = "yippYippCPU Panel"
NO_ROLE = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER,
           pyatspi.ROLE_REDUNDANT_OBJECT}


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def focusable(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_ENABLED)


def reachable(node, shown_only):
    """A control Tab can reach: on the tab shown now, or on any tab when not `shown_only`. A
    container that hands its focus to a control inside (a tab widget to its tab bar) is none."""
    if not focusable(node):
        return False
    if shown_only and not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    container = node.getRole() in (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL)
    return not (container and any(focusable(inner) for inner in descendants(node)))


def named(node):
    if node.name:
        return True
    return any(relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for relation in node.getRelationSet())


def walk(window, where, shown_only):
    """Prints the unnamed or roleless controls; answers their number and the count."""
    problems = controls = 0
    for node in descendants(window):
        if not reachable(node, shown_only):
            continue
        controls += 1
        if not named(node) or node.getRole() in NO_ROLE:
            problems += 1
            parent = node.parent
            print(f"{where}: {node.getRoleName()} \"{node.name}\" in {parent.getRoleName()} "
                  f"\"{parent.name}\" has no name or role")
    return problems, controls


def find_windows(deadline):
    seen = []
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.name != APP:
                continue
            seen = [f"{window.getRoleName()} \"{window.name}\"" for window in children(app)]
            found = {window.name: window for window in children(app) if window.name in WINDOWS}
            if len(found) == len(WINDOWS):
                return found
        time.sleep(0.5)
    print("the app's windows on the bus: " + ", ".join(seen))
    return None


def find_panel(seconds):
    """The panel, a pop-up, is no child of the app on the bus: a screen reader meets it through
    the focus. Tab is pressed in it, and the control that takes the focus leads up to it."""
    focused = []

    def on_focus(event):
        if event.detail1:
            focused.append(event.source)
            pyatspi.Registry.stop()

    def press_tab():
        subprocess.call(["xdotool", "key", "Tab"])
        return False

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(500, press_tab)
    GLib.timeout_add(seconds * 1000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    node = focused[0] if focused else None
    while node is not None and node.name != PANEL:
        node = node.parent
    return node


def main():
    windows = find_windows(time.monotonic() + 20)
    if windows is None:
        print("the settings and history windows and the panel are not on the accessibility bus")
        return 2
    panel = find_panel(10)
    if panel is None:
        print("Tab in the panel moved the focus to no control of the panel on the bus")
        return 2
    problems = controls = 0
    # The settings tabs' pages are all in the tree, the hidden ones marked so: every one of
    # their controls is walked at once.
    settings = windows["yippYippCPU Settings"]
    tabs = [node for node in descendants(settings) if node.getRole() == pyatspi.ROLE_PAGE_TAB]
    if len(tabs) != 3:
        print(f"the settings window shows {len(tabs)} tabs, not 3")
        problems += 1
    for where, window, shown_only in (("Settings", settings, False),
                                      ("History", windows["yippYippCPU History"], True),
                                      ("Panel", panel, True)):
        found, counted = walk(window, where, shown_only)
        print(f"{where}: {counted} controls")
        if counted == 0:
            print(f"{where}: no control Tab can reach")
            problems += 1
        problems += found
        controls += counted
    print(f"{controls} controls walked in {len(tabs)} settings tabs, the history window and the "
          f"panel, {problems} without a name or role")
    return 1 if problems or controls == 0 else 0


sys.exit(main())
