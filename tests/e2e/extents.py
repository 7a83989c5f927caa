#!/usr/bin/python3
"""Prints where the running program's objects lie on screen, as its
accessibility interface tells it: one line per object on screen, "role: name
@ x y width height" in screen pixels, indented by depth; a list adds the rows
its box shows and how many rows of that height the box holds ("rows 5 of
6.1"), and " cut" when a row that begins inside the box ends below it.
Usage: extents.py PID"""
import sys

import pyatspi


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def rows_of(acc, box):
    """The rows of a list that lie on screen, and how many the box holds."""
    heights = []
    cut = False
    bottom = box[1] + box[3]
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        try:
            if not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            x, y, width, height = extents(child)
        except Exception:
            continue
        heights.append(height)
        # The list's frame takes a pixel or two at its bottom.
        if y < bottom - 2 and y + height > bottom:
            cut = True
    if not heights:
        return ""
    row = max(heights)
    return " rows %d of %.1f%s" % (len(heights), box[3] / row, " cut" if cut else "")


def walk(acc, depth, out):
    try:
        role = acc.getRoleName()
        name = acc.name or ""
        showing = acc.getState().contains(pyatspi.STATE_SHOWING)
        box = extents(acc)
    except Exception:
        return
    if depth > 0 and not showing:
        return
    line = "  " * depth + "%s: %s @ %d %d %d %d" % ((role, name) + box)
    if role == "list":
        line += rows_of(acc, box)
    out.append(line.replace("\n", "\\n"))
    if role in ("list", "table"):
        return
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
