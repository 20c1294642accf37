# Sourced by the tests that drive the real program from outside its process: the tool checks, a
# work directory, displays of their own (Xvfb on a free number, openbox, weston's X11 backend),
# a private D-Bus session with the accessibility bus on, and one trap that stops everything they
# started. Each function that starts a process adds it to pids; the trap kills them all and
# removes the work directory.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"

skip=77  # CTest's SKIP_RETURN_CODE for these tests

# A tool is missing: the test is not run (77), unless ORVANE_REQUIRE_WINDOW_MANAGER=1 (CI) makes
# that a failure.
#   missing <what> <where to get it>
missing() {
    echo "not run: $1 is missing ($2)"
    [ "${ORVANE_REQUIRE_WINDOW_MANAGER:-0}" = 1 ] && exit 1
    exit $skip
}
#   need_tools <where to get them> <command>...
need_tools() {
    local hint=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing "$tool" "$hint"
    done
}
# The accessibility bus launcher, and AT-SPI for the system's Python (python3-gi).
#   need_atspi [where to get them]
atspi_launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
need_atspi() {
    [ -x "$atspi_launcher" ] || missing at-spi-bus-launcher "${1:-Debian: at-spi2-core}"
    "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
        2>/dev/null || missing "AT-SPI for Python" "${1:-Debian: python3-gi, gir1.2-atspi-2.0}"
}

# Runs the calling script again on a session bus of its own (once).
#   run_on_private_bus "$@"
run_on_private_bus() {
    if [ -z "${ORVANE_PRIVATE_BUS:-}" ]; then
        rm -rf "$work"
        trap - EXIT
        ORVANE_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
    fi
}

work=$(mktemp -d)  # mode 0700, as a Wayland runtime directory must be
pids=()
stop_started() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_started EXIT

# Waits up to <tenths> tenths of a second for a check to pass.
#   await <tenths> <command>...
await() {
    local tenths=$1 _
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# An X server of our own: Xvfb picks a free display and writes its number to the descriptor;
# DISPLAY is set to it. Fails when it did not start within 5 s (its log: $work/xvfb.log).
#   start_xvfb <width>x<height>
start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    await 50 test -s "$work/display"
    exec 3>&-
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
}

# openbox with its default configuration, not the user's, awaited until it runs its startup
# command; under load it has been seen not to come up at all once in a while, so it is given a
# second start. Fails when neither came up within 10 s (its log: $work/openbox.log).
start_openbox() {
    local attempt
    for attempt in 1 2; do
        XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
            openbox --sm-disable --startup "touch $work/wm-ready" >>"$work/openbox.log" 2>&1 &
        pids+=($!)
        await 100 test -e "$work/wm-ready" && return 0
        kill "${pids[-1]}" 2>/dev/null
    done
    return 1
}

# The accessibility bus, on the session bus (run_on_private_bus).
start_a11y_bus() {
    "$atspi_launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
    pids+=($!)
}

# weston on the X server (start_xvfb), with its X11 backend, no animations and no idle blanking;
# the lines given are added to its configuration. Its socket: $wayland_socket in
# $wayland_runtime. Fails when it did not come up within 10 s (its log: $work/weston.log).
#   start_weston <width>x<height> [weston.ini line]...
wayland_runtime=$work/runtime
wayland_socket=wayland-orvane
start_weston() {
    local size=$1
    shift
    mkdir -p -m 700 "$wayland_runtime"
    printf '%s\n' '[core]' idle-time=0 '[shell]' animation=none close-animation=none \
        startup-animation=none focus-animation=none "$@" >"$work/weston.ini"
    XDG_RUNTIME_DIR=$wayland_runtime weston --config="$work/weston.ini" --backend=x11-backend.so \
        --socket=$wayland_socket --width="${size%x*}" --height="${size#*x}" --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    pids+=($!)
    await 100 test -e "$wayland_runtime/$wayland_socket"
}

# For a program on X11 under AddressSanitizer: libxkbcommon-x11 copies names out of an X reply
# with strndup and a length that ends with the reply, legal C, but what strict string checks read
# past.
relax_asan_for_xkb() {
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    fi
}

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Waits up to 10 s (or the seconds given) for a visible window with exactly that title; prints
# its id.
#   await_window <title> [seconds]
await_window() {
    timeout "${2:-10}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
count_windows() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}
