#!/usr/bin/python3
"""Prints what a running program shows, as its accessibility interface tells
it: one line per object, indented by depth, "role: name", and the object's
text when it has one; ticked boxes and buttons are marked [checked]. Only objects on screen are printed unless --all is
given. Usage: uitree.py PID [--all]"""
import sys

import pyatspi


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except Exception:
        return ""


def walk(acc, depth, everything, out):
    try:
        role = acc.getRoleName()
        name = acc.name or ""
        state = acc.getState()
        showing = state.contains(pyatspi.STATE_SHOWING)
    except Exception:
        return
    if not everything and depth > 0 and not showing:
        return
    line = "  " * depth + role + ": " + name
    if state.contains(pyatspi.STATE_CHECKED):
        line += " [checked]"
    text = text_of(acc)
    if text and text != name:
        line += " | " + text
    out.append(line.replace("\n", "\\n"))
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), depth + 1, everything, out)


def main():
    pid = int(sys.argv[1])
    everything = "--all" in sys.argv[2:]
    out = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            for i in range(app.childCount):
                walk(app.getChildAtIndex(i), 0, everything, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
