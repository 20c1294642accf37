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

# Waits up to ten seconds for a server to be ready (the check after its name); else shows the
# server's log and fails.
await_server() {
    local name=$1 _
    shift
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    echo "$name did not start:" && cat "$work/${name,,}.log"
    exit 1
}

# Xvfb picks a free display and writes its number to the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
await_server Xvfb test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

# openbox with its default configuration, not the user's; ready once it runs its startup command.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
await_server openbox test -e "$work/wm-ready"

# Under AddressSanitizer: libxkbcommon-x11 copies names out of an X reply with strndup and a
# length that ends with the reply, legal C, but what strict string checks read past.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
# Its own X server, whichever display the rest of the suite runs on (./dev test-displays).
ORVANE_TEST_PLATFORM=xcb QT_QPA_PLATFORM=xcb "$test_binary" "$@"
