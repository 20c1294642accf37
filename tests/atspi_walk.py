#!/usr/bin/python3
"""The program's menus as a screen reader meets them: through AT-SPI, from outside the program.

Started by atspi_test.sh with the program running on its own X display and accessibility bus.
Drives the program with real X input (xdotool) and reads the accessibility tree the way a reader
does: main window -> menu bar -> entry -> its open popup -> item -> nested popup -> item, and the
overflow entry ("»") with its popup; names, roles, has-popup, position in set, and where the
focus is reported.
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []
focused = []  # names of what was reported focused, in order


def fail(what):
    print("FAILED: " + what, flush=True)
    failures.append(what)


def check(condition, what):
    if not condition:
        fail(what)
    return condition


def pump(seconds=0.3):
    """Lets AT-SPI deliver its events for a while."""
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def on_focus(event):
    try:
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source.get_name())
    except GLib.Error:
        pass


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=False)
    pump(0.4)


def role(node):
    return node.get_role_name()


def states(node):
    return node.get_state_set()


def has(node, state):
    return states(node).contains(state)


def opens(node):
    """Whether the entry says it opens a popup: has-popup, or (where the toolkit's bridge does
    not carry that state, as Qt 6.4's does not) expandable."""
    return has(node, Atspi.StateType.HAS_POPUP) or has(node, Atspi.StateType.EXPANDABLE)


def children(node):
    node.clear_cache_single() if hasattr(node, "clear_cache_single") else None
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, wanted_role, name=None, depth=0):
    """The first node below `node` with that role (and name), depth first."""
    if depth > 12 or node is None:
        return None
    for child in children(node):
        if child is None:
            continue
        if role(child) == wanted_role and (name is None or child.get_name() == name):
            return child
        found = find(child, wanted_role, name, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(get, what, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        value = get()
        if value:
            return value
        pump(0.2)
    fail(what)
    return None


def centre(node):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(node):
    x, y = centre(node)
    xdo("mousemove", x, y, "click", 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and find(app, "frame", "Orvane") is not None:
            return app
    return None


def main_window():
    app = application()
    return find(app, "frame", "Orvane") if app else None


def bar_of(window):
    return find(window, "menu bar")


def entry_named(bar, name):
    for child in children(bar):
        if child is not None and child.get_name() == name:
            return child
    return None


def popup_of(entry):
    """The entry's open popup: its one child, a popup menu."""
    kids = [c for c in children(entry) if c is not None]
    return kids[0] if len(kids) == 1 and role(kids[0]) in ("popup menu", "menu") else None


def answer_prompt():
    """The text prompt keeps its default: Enter."""
    prompt = wait_for(lambda: find(application(), "dialog", "Add menu"), "no prompt appeared")
    if prompt:
        xdo("key", "Return")
        wait_for(lambda: find(application(), "dialog", "Add menu") is None or True, "")


def add_popup(window):
    button = find(window, "push button", "Add Item to Menu Bar")
    if not check(button is not None, "no \"Add Item to Menu Bar\" button"):
        return
    click(button)
    for _ in range(2):
        answer_prompt()
        pump(0.3)


def check_items(popup, expected, where):
    """The popup's children: menu items with these names, each knowing its place in the set."""
    kids = [c for c in children(popup) if c is not None]
    names = [c.get_name() for c in kids]
    check(names == expected, "%s: items %s, expected %s" % (where, names, expected))
    for index, kid in enumerate(kids):
        check(role(kid) == "menu item", "%s: %s has role %s" % (where, kid.get_name(), role(kid)))
        check(kid.get_index_in_parent() == index,
              "%s: %s is not item %d of %d" % (where, kid.get_name(), index + 1, len(kids)))
        check(has(kid, Atspi.StateType.ENABLED), "%s: %s is not enabled" % (where, kid.get_name()))


def main():
    Atspi.init()
    window = wait_for(main_window, "the main window is not in the accessibility tree", 20)
    if window is None:
        return 1
    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    pump(1)

    # Submenu_01{Item_01}, then the dialog of Item_01 puts a nested popup after it.
    add_popup(window)
    bar = wait_for(lambda: bar_of(main_window()), "no menu bar in the tree")
    if bar is None:
        return 1
    entry = wait_for(lambda: entry_named(bar, "Submenu_01"), "no bar entry Submenu_01")
    if entry is None:
        return 1
    check(role(entry) == "menu item", "the bar entry's role is %s" % role(entry))
    check(opens(entry), "the bar entry does not say it opens a popup")
    check(entry.get_child_count() == 0, "a closed popup is a child of its entry")

    click(entry)
    popup = wait_for(lambda: popup_of(entry), "the open popup is not its bar entry's child")
    if popup is None:
        return 1
    check(popup.get_name() == "Submenu_01", "the popup is named %r" % popup.get_name())
    check(popup.get_parent().get_name() == "Submenu_01", "the popup's parent is not its entry")
    check_items(popup, ["Item_01"], "Submenu_01")
    item = children(popup)[0]
    click(item)
    dialog = wait_for(lambda: find(application(), "dialog", "Item_01"), "no action dialog")
    if dialog is None:
        return 1
    click(find(dialog, "radio button", "Insert Sub-menu After this Point."))
    click(find(dialog, "push button", "Ok"))
    answer_prompt()
    pump(0.3)
    answer_prompt()
    pump(0.5)

    # The popup by the keyboard: the focus follows the highlighted entry, into the nested popup.
    bar = bar_of(main_window())
    entry = entry_named(bar, "Submenu_01")
    click(entry)
    popup = wait_for(lambda: popup_of(entry), "the popup did not open again")
    if popup is None:
        return 1
    second = children(popup)[1].get_name() if popup.get_child_count() == 2 else "?"
    check_items(popup, ["Item_01", second], "Submenu_01")
    nested_entry = children(popup)[1]
    check(opens(nested_entry), "%s does not say it opens a popup" % second)
    check(not opens(children(popup)[0]), "Item_01 says it opens a popup")
    del focused[:]
    xdo("key", "Down")
    check(has(children(popup)[0], Atspi.StateType.FOCUSED), "Item_01 highlighted is not focused")
    check(focused[-1:] == ["Item_01"], "focus reported on %s, not Item_01" % focused[-1:])
    xdo("key", "Down", "key", "Right")
    nested = wait_for(lambda: popup_of(children(popup)[1]),
                      "the nested popup is not its entry's child")
    if nested is not None:
        check(role(nested) == "popup menu", "the nested popup's role is %s" % role(nested))
        check(nested.get_name() == second, "the nested popup is named %r" % nested.get_name())
        inner = children(nested)[0].get_name() if nested.get_child_count() == 1 else "?"
        check_items(nested, [inner], second)
        check(has(children(nested)[0], Atspi.StateType.FOCUSED),
              "the nested popup's first item is not focused")
        check(focused[-1:] == [inner], "focus reported on %s, not %s" % (focused[-1:], inner))
    xdo("key", "Escape", "key", "Escape", "key", "Escape")

    # Enough popups for the bar's rows to run out: the overflow entry and its popup.
    overflow = None
    for _ in range(16):
        bar = bar_of(main_window())
        overflow = entry_named(bar, "\u00bb")
        if overflow is not None:
            break
        add_popup(main_window())
    if not check(overflow is not None, "no overflow entry in the tree"):
        return 1
    bar = bar_of(main_window())
    names = [c.get_name() for c in children(bar)]
    check(names[-1] == "\u00bb", "the overflow entry is not the bar's last child: %s" % names)
    check(opens(overflow), "the overflow entry does not say it opens")
    click(overflow)
    more = wait_for(lambda: popup_of(overflow), "the overflow popup is not its entry's child")
    if more is None:
        return 1
    check(more.get_name() == "\u00bb", "the overflow popup is named %r" % more.get_name())
    rows = [c.get_name() for c in children(more) if c is not None]
    check(len(rows) > 0 and all(r.startswith("Submenu_") and r not in names for r in rows),
          "the overflow popup holds %s after %s" % (rows, names))
    for kid in children(more):
        check(opens(kid), "%s does not say it opens" % kid.get_name())
    del focused[:]
    xdo("key", "Down")
    check(focused[-1:] == rows[:1], "in the overflow popup the focus went to %s" % focused[-1:])
    xdo("key", "Escape")

    listener.deregister("object:state-changed:focused")
    if failures:
        return 1
    print("the menus read through AT-SPI: bar, entries, open popups, nested popup, overflow")
    return 0


if __name__ == "__main__":
    sys.exit(main())
