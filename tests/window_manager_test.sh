#!/usr/bin/env bash
# Runs window_manager_test on its own X server (Xvfb, on a free display) with a window manager
# (openbox), and takes both down afterwards. Skips (77) when either is not installed, unless
# ORVANE_REQUIRE_WINDOW_MANAGER=1 (CI) makes that a failure.
#   window_manager_test.sh <test binary> [gtest arguments]
set -euo pipefail
test_binary=$1
shift

missing=()
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "not run: ${missing[*]} not installed (Debian: xvfb, openbox)"
    [ "${ORVANE_REQUIRE_WINDOW_MANAGER:-0}" = 1 ] && exit 1
    exit 77
fi

work=$(mktemp -d /tmp/orvane-wm-test-XXXXXX)
xvfb_pid="" wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" && cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox with its default configuration, not the user's; ready once it runs its startup command.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    [ -e "$work/wm-ready" ] && break
    sleep 0.1
done
if [ ! -e "$work/wm-ready" ]; then
    echo "openbox did not start:" && cat "$work/openbox.log"
    exit 1
fi

# Under AddressSanitizer: libxkbcommon-x11 copies names out of an X reply with strndup and a
# length that ends with the reply, legal C, but what strict string checks read past.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
QT_QPA_PLATFORM=xcb "$test_binary" "$@"
