#!/usr/bin/python3
"""Prints the text a program's window shows, as the accessibility tree (AT-SPI)
gives it: the texts of the labels in the visible window of that title, one a
line, apart from the title itself (which a dialog drawn by GTK, as in a
Wayland session, shows as a label of its own). Run by the system's Python, which python3-pyatspi installs into.

    message_text.py PID TITLE
"""
import sys

import pyatspi


def labels(node, title):
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_LABEL and child.name and child.name != title:
            yield child.name
        yield from labels(child, title)


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.get_process_id() != pid:
            continue
        for window in application:
            if window is not None and window.name == title:
                print("\n".join(labels(window, title)))
                return


if __name__ == "__main__":
    main()
