#!/usr/bin/env bash
# What a screen reader reads of the menus, from outside the program: the program on a real X
# server (Xvfb) with a window manager (openbox), on a private D-Bus session with the
# accessibility bus on, driven by XTest input and read through AT-SPI (tests/atspi_walk.py).
# The screen is low, so that a few popups fill the bar's rows and the overflow entry appears.
#
#   atspi_test.sh <orvane binary>
set -uo pipefail

program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip=77  # CTest's SKIP_RETURN_CODE for this test
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher

# ORVANE_REQUIRE_WINDOW_MANAGER=1 (CI) makes a missing tool a failure, as for the other tests on
# a real display.
missing() {
    echo "not run: $1 is missing (Debian: xvfb, openbox, xdotool, dbus, at-spi2-core, python3-gi, gir1.2-atspi-2.0)"
    [ "${ORVANE_REQUIRE_WINDOW_MANAGER:-0}" = 1 ] && exit 1
    exit $skip
}
for tool in Xvfb openbox xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || missing "$tool"
done
[ -x "$launcher" ] || missing at-spi-bus-launcher
"$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    2>/dev/null || missing "python3's Atspi"

# A session bus of our own, and the accessibility bus on it.
if [ -z "${ORVANE_ATSPI_SESSION:-}" ]; then
    ORVANE_ATSPI_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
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
Xvfb -displayfd 3 -screen 0 800x240x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
exec 3>&-
if [ ! -s "$work/display" ]; then
    echo "SKIPPED: Xvfb did not start"
    exit $skip
fi
export DISPLAY=:$(head -n1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1

if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)

"$python" "$here/atspi_walk.py"
result=$?
if [ "$result" -ne 0 ]; then
    echo "--- the program's output:"
    cat "$work/orvane.log"
fi
exit "$result"
