"""Prints the text that a message box of a running program shows, as the accessibility bus
reports it: one line per label of each box (an alert or dialog) captioned exactly CAPTION.
A label that reads its text as markup reports what is left of it, so markup shown as text
comes back as it was given. Exits 1 until such a box shows some text.

    python3 box_text.py CAPTION
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BOX_ROLES = {Atspi.Role.ALERT, Atspi.Role.DIALOG}


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def main():
    caption = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    shown = False
    for i in range(desktop.get_child_count()):
        program = desktop.get_child_at_index(i)
        if program is None:
            continue
        for window in descendants(program):
            if window.get_role() in BOX_ROLES and window.get_name() == caption:
                for node in descendants(window):
                    if node.get_role() == Atspi.Role.LABEL and node.get_name():
                        print(node.get_name())
                        shown = True
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
