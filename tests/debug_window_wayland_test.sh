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
skip=77  # CTest's SKIP_RETURN_CODE for this test
python=/usr/bin/python3  # the system's, with python3-gi

missing() {
    echo "not run: $1 is missing ($2)"
    [ "${ORVANE_REQUIRE_WINDOW_MANAGER:-0}" = 1 ] && exit 1
    exit $skip
}
for tool in Xvfb weston xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || missing "$tool" "Debian: xvfb, weston, xdotool, dbus-daemon"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing at-spi-bus-launcher "Debian: at-spi2-core"
"$python" -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null ||
    missing "AT-SPI for Python" "Debian: python3-gi, gir1.2-atspi-2.0"

if [ -z "${ORVANE_DEBUG_WINDOW_TEST_BUS:-}" ]; then
    exec env ORVANE_DEBUG_WINDOW_TEST_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
exec 3>&-
[ -s "$work/display" ] || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
export DISPLAY=:$(head -n1 "$work/display")
mkdir -m 700 "$work/runtime"
printf '[core]\nidle-time=0\n[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
    >"$work/weston.ini"
XDG_RUNTIME_DIR=$work/runtime weston --config="$work/weston.ini" --backend=x11-backend.so \
    --socket=wayland-orvane --width=1200 --height=900 --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -e "$work/runtime/wayland-orvane" ] && break
    sleep 0.1
done
[ -e "$work/runtime/wayland-orvane" ] || { echo "SKIPPED: weston did not start"; exit $skip; }
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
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

env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-orvane \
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
