#!/usr/bin/env bash
# Runs window_manager_test on its own X server (Xvfb, on a free display) with a window manager
# (openbox), and takes both down afterwards. Skips (77) when either is not installed, unless
# ORVANE_REQUIRE_WINDOW_MANAGER=1 (CI) makes that a failure.
#   window_manager_test.sh <test binary> [gtest arguments]
set -euo pipefail
test_binary=$1
shift

source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
need_tools "Debian: xvfb, openbox" Xvfb openbox

start_xvfb 1280x1024 || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
# openbox with its default configuration, as the test's windows get it.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
start_openbox || { echo "openbox did not start:"; cat "$work/openbox.log"; exit 1; }

relax_asan_for_xkb
# Its own X server, whichever display the rest of the suite runs on (./dev test-displays).
ORVANE_TEST_PLATFORM=xcb QT_QPA_PLATFORM=xcb "$test_binary" "$@"
