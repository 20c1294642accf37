#!/usr/bin/env bash
# The Debug window as a person meets it: the program on a real X server (Xvfb) with a window
# manager (openbox), the Dump button pressed with XTest input.
#   1. a window titled "Debug" appears beside the main window, inside the screen, and the main
#      window keeps the keyboard: Space presses Dump again;
#   2. a screen reader (AT-SPI, from outside the process) reads the window's text, and it is
#      what standard error got;
#   3. closed (Alt+F4), it comes back at the next dump; the program still ends when its main
#      window is closed, and the Debug window goes with it.
#
#   debug_window_x11_test.sh <orvane binary> [screenshot.png]
set -uo pipefail

program=$1
screenshot=${2:-}
source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
need_tools "Debian: xvfb, openbox, xdotool, x11-utils, dbus" \
    Xvfb openbox xdotool xwininfo xprop dbus-run-session
need_atspi

# A session bus of our own, for the accessibility bus.
run_on_private_bus "$@"
start_xvfb 1280x1024 || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
start_a11y_bus
start_openbox || { echo "FAILED: openbox did not start"; cat "$work/openbox.log"; exit 1; }
sleep 0.5

# The window's frame: left top right bottom (exclusive), from its client area and the frame
# extents the window manager gives it.
frame_of() {
    local info extents l r t b
    info=$(xwininfo -id "$1")
    local x y w h
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
dumps() {
    grep -c '^Menu Caption' "$work/orvane.log"
}
# The Debug window's text as a screen reader reads it.
read_debug_text() {
    "$python" - <<'PY'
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
        if window and window.get_name() == "Debug":
            text = walk(window)
            if text is not None:
                sys.stdout.write(Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)))
                sys.exit(0)
sys.exit(1)
PY
}

relax_asan_for_xkb
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)

main=$(await_window Orvane)
[ -n "$main" ] || { echo "FAILED: the main window did not appear"; cat "$work/orvane.log"; exit 1; }
sleep 0.5
read -r mx my _ <<<"$(xwininfo -id "$main" | awk '/Absolute upper-left/ {printf "%s ", $4}')"

# 1. Dump pressed with the mouse: the Debug window appears beside, the main window keeps the
#    keyboard.
[ "$(count_windows Debug)" -eq 0 ] || fail "a Debug window before any dump"
xdotool mousemove $((mx + 128)) $((my + 60)) click 1
debug=$(await_window Debug)
if [ -z "$debug" ]; then
    fail "no Debug window after the dump"
else
    sleep 0.5
    [ "$(xdotool getactivewindow)" = "$main" ] || fail "the Debug window took the activation"
    read -r ml mt mr mb <<<"$(frame_of "$main")"
    read -r dl dt dr db <<<"$(frame_of "$debug")"
    if [ "$dl" -lt "$mr" ] && [ "$ml" -lt "$dr" ] && [ "$dt" -lt "$mb" ] && [ "$mt" -lt "$db" ]; then
        fail "the Debug window ($dl,$dt-$dr,$db) covers the main window ($ml,$mt-$mr,$mb)"
    fi
    if [ "$dl" -lt 0 ] || [ "$dt" -lt 0 ] || [ "$dr" -gt 1280 ] || [ "$db" -gt 1024 ]; then
        fail "the Debug window ($dl,$dt-$dr,$db) is not inside the screen"
    fi
fi
xdotool key space
sleep 1
[ "$(dumps)" -eq 2 ] || fail "Space after the dump did not dump again in the main window ($(dumps) dumps)"
[ -z "$screenshot" ] || import -window root "$screenshot" 2>/dev/null || true

# 2. What a screen reader reads is what standard error got (the log holds nothing else).
if read_debug_text >"$work/read.txt"; then
    echo >>"$work/read.txt"  # the view's last line has no line break
    cmp -s "$work/read.txt" "$work/orvane.log" ||
        fail "the Debug window's text differs from standard error: $(diff "$work/read.txt" "$work/orvane.log" | head -5)"
else
    fail "AT-SPI found no Debug window with its text"
fi

# 3. Closed, it comes back at the next dump; the program ends with its main window.
if [ -n "$debug" ]; then
    xdotool windowactivate --sync "$debug" key alt+F4
    sleep 0.5
    [ "$(count_windows Debug)" -eq 0 ] || fail "Alt+F4 did not close the Debug window"
    kill -0 $app 2>/dev/null || fail "closing the Debug window ended the program"
    xdotool windowactivate --sync "$main"
    xdotool mousemove $((mx + 128)) $((my + 60)) click 1
    [ -n "$(await_window Debug)" ] || fail "the next dump did not open the Debug window again"
    sleep 0.5
    [ "$(xdotool getactivewindow)" = "$main" ] || fail "the reopened Debug window took the activation"
fi
xdotool windowactivate --sync "$main" key alt+F4
for _ in $(seq 50); do
    kill -0 $app 2>/dev/null || break
    sleep 0.1
done
if kill -0 $app 2>/dev/null; then
    fail "the program did not end when its main window was closed"
else
    wait $app
    code=$?
    [ $code -eq 0 ] || fail "the program ended with $code"
fi

if [ $failures -eq 0 ]; then
    echo "PASSED: the Debug window beside the main window, the keyboard kept, its text read by AT-SPI, closed and opened again, gone with the program"
    exit 0
fi
echo "--- program output (head)"
head -20 "$work/orvane.log"
exit 1
