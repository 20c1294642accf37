#!/usr/bin/env bash
# The Debug window on Wayland as a person meets it: the program under weston (its X11 backend on
# Xvfb), driven by keys typed into the compositor (XTest), seen from outside through AT-SPI.
#   Tab and Space press "Dump  to Debug Window": a window named "Debug" shows, and the next
#   Space still presses the button in the main window (the keyboard stayed there), so the table
#   is written twice; the Debug window's text is what standard error got.
#
#   debug_window_wayland_test.sh <orvane binary>
set -uo pipefail

program=$1
source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
need_tools "Debian: xvfb, weston, xdotool, dbus-daemon" Xvfb weston xdotool dbus-run-session
need_atspi

run_on_private_bus "$@"
start_xvfb 1280x1024 || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
start_weston 1200x900 || { echo "SKIPPED: weston did not start"; exit $skip; }
start_a11y_bus
sleep 1

dumps() {
    grep -c '^Menu Caption' "$work/orvane.log"
}
# The program's showing windows by name, one a line; with --text, the Debug window's text.
accessible() {
    "$python" - "$@" <<'PY'
import sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(node, depth=0):
    if node is None or depth > 12:
        return None
    if node.get_role() == Atspi.Role.TEXT and node.get_name() == "Debug output":
        return node
    for i in range(node.get_child_count()):
        found = walk(node.get_child_at_index(i), depth + 1)
        if found:
            return found
    return None

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    for j in range(app.get_child_count() if app else 0):
        window = app.get_child_at_index(j)
        if window is None or not window.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        if sys.argv[1:] == ["--text"]:
            if window.get_name() == "Debug":
                text = walk(window)
                if text is not None:
                    sys.stdout.write(Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)))
        else:
            print(window.get_name())
PY
}
wait_for_window() {
    for _ in $(seq 100); do
        accessible 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    return 1
}

env -u DISPLAY XDG_RUNTIME_DIR="$wayland_runtime" WAYLAND_DISPLAY="$wayland_socket" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=wayland \
    "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)
wait_for_window Orvane || { echo "FAILED: the main window did not appear"; cat "$work/orvane.log"; exit 1; }
# XTest's keys go to the X window under the pointer: the compositor's.
xdotool mousemove 600 450
sleep 1

# The compositor activated the main window when it mapped it: the keys go there.
xdotool key Tab space
wait_for_window Debug || fail "no Debug window after Dump"
[ "$(dumps)" -eq 1 ] || fail "Tab and Space did not dump once ($(dumps) dumps)"
sleep 0.5
xdotool key space
sleep 1
[ "$(dumps)" -eq 2 ] ||
    fail "the next Space did not press Dump again: the keyboard left the main window ($(dumps) dumps)"

if accessible --text >"$work/read.txt" && [ -s "$work/read.txt" ]; then
    echo >>"$work/read.txt"
    cmp -s "$work/read.txt" "$work/orvane.log" || fail "the Debug window's text differs from standard error"
else
    fail "AT-SPI could not read the Debug window's text"
fi

if [ $failures -eq 0 ]; then
    echo "PASSED: on Wayland the Debug window showed, the keyboard stayed in the main window, its text is standard error's"
    exit 0
fi
echo "--- program output (head)"
head -20 "$work/orvane.log"
exit 1
