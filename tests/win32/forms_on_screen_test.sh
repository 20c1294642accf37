#!/usr/bin/env bash
# The Windows program under Wine's X11 driver on real X servers with a window manager (Xvfb and
# openbox), driven from outside its process through the X server (forms_on_screen_test_win32):
# once on a 1024x768 screen and once on a 640x480 one.
#
#   forms_on_screen_test.sh <forms_on_screen_test_win32.exe> <Wine prefix drawing with X11> [arguments]
#
# The arguments go to the test program (--gtest_filter=...); ORVANE_TEST_SCREENS="1024x768"
# runs one screen only.
#
# The prefix is made by ./dev windows (a copy of the tests' prefix that draws with X11). The
# script starts the prefix's server for each screen with the display given, and stops it after,
# so that no Wine process keeps the test runner's output open or outlives its display.
set -uo pipefail

driver=$1
export WINEPREFIX=$2
shift 2
read -r -a screens <<<"${ORVANE_TEST_SCREENS:-1024x768 640x480}"
export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d"
name=$(basename "$driver" .exe)
skip=77

for tool in Xvfb openbox xdotool wine wineserver; do
    if ! command -v "$tool" >/dev/null; then
        echo "not run: $tool is missing (Debian: xvfb, openbox, xdotool, wine)"
        [ "${ORVANE_REQUIRE_WINDOW_MANAGER:-0}" = 1 ] && exit 1
        exit $skip
    fi
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "not run: no Wine prefix in $WINEPREFIX (./dev windows makes it)"
    exit $skip
fi

work=$(mktemp -d)
pids=()
cleanup() {
    wineserver -k 2>/dev/null
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    pids=()
}
trap 'cleanup; rm -rf "$work"' EXIT

passed=0
for screen in "${screens[@]}"; do
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    exec 3>&-
    if [ ! -s "$work/display" ]; then
        echo "not run: Xvfb did not start"
        exit $skip
    fi
    export DISPLAY=:$(head -n1 "$work/display")
    rm -f "$work/display"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # The prefix's server and background processes, started apart from the test's output.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    wine cmd /c exit </dev/null >"$work/wine-start.log" 2>&1
    echo "== $screen =="
    ORVANE_X_WORK=$work wine "$driver" "$@" </dev/null 2>&1 | tee "$work/run.log"
    tr -d "\r" <"$work/run.log" | grep -q "^All tests of $name passed\.$" && passed=$((passed + 1))
    cleanup
done

if [ "$passed" -eq "${#screens[@]}" ]; then
    echo "All tests of $name passed on every screen."
else
    echo "FAILED on $((${#screens[@]} - passed)) of ${#screens[@]} screens"
    exit 1
fi
