#!/usr/bin/python3
"""Presses a push button of a running program through its accessibility
interface: the first button on screen whose name is NAME, in any of the
program's windows, waiting up to ten seconds for it. Exit status 1 when no
such button came. Usage: press.py PID NAME"""
import sys
import time

import pyatspi


def find(acc, name):
    try:
        state = acc.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            return None
        if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name == name:
            return acc
        for i in range(acc.childCount):
            found = find(acc.getChildAtIndex(i), name)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def pressed(button):
    try:
        state = button.getState()
        return state.contains(pyatspi.STATE_PRESSED) or state.contains(pyatspi.STATE_ARMED)
    except Exception:
        return False


def settle(button):
    """The press is animated: the button goes down, and its click comes when
    it comes up again. Waits for that, so that what the caller does next
    comes after the click; then one more call to the program, which it
    answers only once the click's handler has run or opened a window."""
    seen = False
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        down = pressed(button)
        if down:
            seen = True
        elif seen or time.monotonic() > deadline - 2.5:
            break
        time.sleep(0.02)
    try:
        button.name
    except Exception:
        pass


def main():
    pid, name = int(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            for i in range(app.childCount):
                button = find(app.getChildAtIndex(i), name)
                if button is not None:
                    button.queryAction().doAction(0)
                    settle(button)
                    return 0
        time.sleep(0.2)
    print("press.py: no button named %r" % name, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
