#!/usr/bin/python3
"""Prints what the running program shows of record counts, as its
accessibility interface tells it: one line per object on screen, "role:
name", followed by " # description" when the object has one (the count of a
list entry). Usage: counts.py PID"""
import sys

import pyatspi


def walk(acc, depth, out):
    try:
        role = acc.getRoleName()
        name = acc.name or ""
        description = acc.description or ""
        showing = acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return
    if depth > 0 and not showing:
        return
    line = "  " * depth + role + ": " + name
    if description:
        line += " # " + description
    out.append(line.replace("\n", "\\n"))
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), depth + 1, out)


def main():
    pid = int(sys.argv[1])
    out = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            for i in range(app.childCount):
                walk(app.getChildAtIndex(i), 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
