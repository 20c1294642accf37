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
source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
packages="Debian: xvfb, openbox, xdotool, dbus, at-spi2-core, python3-gi, gir1.2-atspi-2.0"
need_tools "$packages" Xvfb openbox xdotool dbus-run-session
need_atspi "$packages"

# A session bus of our own, and the accessibility bus on it.
run_on_private_bus "$@"
start_xvfb 800x240 || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
start_openbox
start_a11y_bus
sleep 1

relax_asan_for_xkb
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
