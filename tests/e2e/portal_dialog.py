#!/usr/bin/python3
"""The "Screen Share" dialog of GNOME's portal (xdg-desktop-portal-gnome 43, GTK 4) through the
accessibility bus, as a user of a screen reader meets it.

  portal_dialog.py present   succeeds while the dialog is shown
  portal_dialog.py accept    picks the first screen of its list, presses Share, and succeeds
                             once the dialog has gone
  portal_dialog.py dump      the accessible tree of every application, for whoever reads a failure
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TITLE = "Screen Share"


def walk(node, depth=0):
    yield node, depth
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def has(node, state):
    return node.get_state_set().contains(state)


def shown_dialogs():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == TITLE and \
                    has(window, Atspi.StateType.SHOWING):
                yield window


def actions(node):
    try:
        return [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    except Exception:  # no Action interface
        return []


def press(node):
    names = actions(node)
    if not names:
        return False
    # GTK 4 calls a button's action "click".
    for i, name in enumerate(names):
        if name == "click":
            return Atspi.Action.do_action(node, i)
    return False


def accept(dialog):
    nodes = [node for node, _ in walk(dialog)]
    items = [n for n in nodes if n.get_role() == Atspi.Role.LIST_ITEM]
    if not items:
        print("no screen in the dialog", file=sys.stderr)
        return 1
    # GNOME selects the only monitor itself; otherwise the first is picked as a click would.
    first = items[0]
    if not has(first, Atspi.StateType.SELECTED) and \
            not Atspi.Selection.select_child(first.get_parent(), 0):
        print("cannot pick the first screen", file=sys.stderr)
        return 1
    time.sleep(0.3)
    buttons = [n for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON and
               "Share" in n.get_name().split()]  # GTK 4.8 names it "_Share Share"
    if not buttons or not press(buttons[0]):
        print("cannot press Share", file=sys.stderr)
        return 1
    for _ in range(30):
        time.sleep(0.1)
        if not list(shown_dialogs()):
            return 0
    print("the dialog stayed after Share", file=sys.stderr)
    return 1


def dump():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for node, depth in walk(app):
            states = [s.value_nick for s in node.get_state_set().get_states()]
            print("  " * depth + f"{node.get_role_name()} {node.get_name()!r} {states} {actions(node)}")


def main():
    what = sys.argv[1]
    if what == "dump":
        dump()
        return 0
    shown = list(shown_dialogs())
    if what == "present":
        return 0 if shown else 1
    if what == "accept":
        return accept(shown[0]) if shown else 1
    return 2


sys.exit(main())
