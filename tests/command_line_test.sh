#!/usr/bin/env bash
# The program's command line, each case a process of its own: --help and --version print and
# exit 0 with or without a display; a wrong command line gives one line on standard error and
# exit status 2; a display that cannot be reached gives one sentence and exit status 1, never
# an abort or a core file; Qt's own options (-platform, -display) keep working.
#
#   command_line_test.sh <orvane binary>
set -uo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"

# Without Xvfb the test is not run, in CI too.
if ! command -v Xvfb >/dev/null; then
    echo "not run: Xvfb is missing (Debian: xvfb)"
    exit $skip
fi

start_xvfb 1024x768 || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
live=$DISPLAY
# A display number no server has.
dead=
for n in $(seq 901 999); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        dead=:$n
        break
    fi
done
mkdir -m 700 "$work/runtime"

# The sanitizers' settings (./dev asan) go through the clean environment; libxkbcommon-x11's
# legal strndup over an X reply reads past what strict string checks allow (as in
# x11_input_test.sh).
sanitizers=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && sanitizers+=("$name=${!name}")
done
if [ -n "${ASAN_OPTIONS:-}" ]; then
    sanitizers+=("ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0")
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# run <label> <expected status> <stdout pattern> <stderr pattern> <environment...> -- <arguments...>
# Runs the program in a clean environment (only what is given, PATH, HOME and the sanitizers'
# settings) in a folder
# of its own where a core file would land; a pattern "" means the stream stays empty, "*" that
# it is not looked at.
run() {
    local label=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 4
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    local here="$work/case"
    rm -rf "$here" && mkdir "$here"
    local rc=0
    (cd "$here" && ulimit -c unlimited &&
        exec env -i PATH="$PATH" HOME="$work" "${sanitizers[@]}" "${environment[@]}" \
            timeout 30 "$program" "$@") >"$work/out" 2>"$work/err" || rc=$?
    local out err
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    if [ "$rc" -ne "$status" ]; then
        fail "$label: exit status $rc, not $status (stderr: $err)"
    elif [ -n "$(find "$here" -name 'core*')" ]; then
        fail "$label: a core file"
    elif { [ -z "$out_pattern" ] && [ -n "$out" ]; } ||
        { [ -n "$out_pattern" ] && ! grep -qE -- "$out_pattern" <<<"$out"; }; then
        fail "$label: standard output is not /$out_pattern/: $out"
    elif [ "$err_pattern" = "*" ]; then
        echo "ok: $label (exit $rc)"
    elif { [ -z "$err_pattern" ] && [ -n "$err" ]; } ||
        { [ -n "$err_pattern" ] && ! grep -qE -- "$err_pattern" <<<"$err"; }; then
        fail "$label: standard error is not /$err_pattern/: $err"
    elif [ -n "$err_pattern" ] && [ "$(wc -l <"$work/err")" -ne 1 ]; then
        fail "$label: more than one line on standard error: $err"
    else
        echo "ok: $label (exit $rc)"
    fi
}

usage='^Usage: orvane \[OPTION\]\.\.\.'
version='^orvane [0-9]+\.[0-9]+\.[0-9]+$'
bogus="^orvane: unknown option '--bogus' \(orvane --help lists the options\)$"
wayland=(QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-none)

run "--help without a display" 0 "$usage" "" -- --help
run "--help on a dead display" 0 "$usage" "" DISPLAY=$dead -- --help
run "--help on a live display" 0 "$usage" "" DISPLAY=$live -- --help
run "-h" 0 "$usage" "" -- -h
run "--help lists --quit-after-first-frame" 0 "--quit-after-first-frame" "" -- --help
run "--version without a display" 0 "$version" "" -- --version
run "--version on a live display" 0 "$version" "" DISPLAY=$live -- --version
run "--bogus without a display" 2 "" "$bogus" -- --bogus
run "--bogus on a live display" 2 "" "$bogus" DISPLAY=$live -- --bogus
run "--bogus offscreen" 2 "" "$bogus" QT_QPA_PLATFORM=offscreen -- --bogus
run "-reverse=1 (a flag of Qt's)" 2 "" "the option '-reverse' takes no value" DISPLAY=$live -- -reverse=1
run "an argument" 2 "" "unexpected argument 'menu.txt'" DISPLAY=$live -- menu.txt
run "-platform without its value" 2 "" "'-platform' needs a value" DISPLAY=$live -- -platform
run "-platform=offscreen (Qt takes no such form)" 2 "" "the option '-platform' takes its value as the next argument" \
    DISPLAY=$live -- -platform=offscreen

dead_x11="^orvane: no display to open the window on: the X11 display \"$dead\" \(DISPLAY\) does not answer; .*xvfb-run -a orvane$"
run "a dead DISPLAY" 1 "" "$dead_x11" DISPLAY=$dead --
run "DISPLAY not set" 1 "" "no X11 display \(DISPLAY is not set\)" --
run "-display naming a dead display" 1 "" "the X11 display \"$dead\" \(-display\)" \
    DISPLAY=$live -- -display "$dead"
run "a dead Wayland display" 1 "" "the Wayland display \"wayland-none\" \($work/runtime/wayland-none\) does not answer" \
    "${wayland[@]}" --
run "Wayland without XDG_RUNTIME_DIR" 1 "" "XDG_RUNTIME_DIR is not set" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0 --
run "Wayland, else a dead X11" 1 "" "the Wayland display .*, and the X11 display \"$dead\"" \
    QT_QPA_PLATFORM="wayland;xcb" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-none \
    DISPLAY=$dead --

# Reachable: the program shows its window and ends after its first frame. Its standard error is
# not looked at: Qt warns of a Wayland display it could not open before it takes the X11 one,
# and a sanitizer build reports the suppressions it used.
run "a live DISPLAY" 0 "" "*" DISPLAY=$live XDG_RUNTIME_DIR="$work/runtime" -- --quit-after-first-frame
run "-display naming the live display, DISPLAY dead" 0 "" "*" DISPLAY=$dead \
    XDG_RUNTIME_DIR="$work/runtime" -- \
    -display "$live" --quit-after-first-frame
run "-platform offscreen needs no display" 0 "" "*" XDG_RUNTIME_DIR="$work/runtime" -- \
    -platform offscreen --quit-after-first-frame
run "--platform offscreen (two dashes, as Qt takes it too)" 0 "" "*" XDG_RUNTIME_DIR="$work/runtime" -- \
    --platform offscreen --quit-after-first-frame
run "QT_QPA_PLATFORM=offscreen needs no display" 0 "" "*" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen -- --quit-after-first-frame
run "-platform xcb over QT_QPA_PLATFORM=wayland" 0 "" "*" "${wayland[@]}" DISPLAY=$live -- \
    -platform xcb --quit-after-first-frame
run "a dead Wayland display, then X11" 0 "" "*" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY=wayland-none DISPLAY=$live -- \
    --quit-after-first-frame
run "-style fusion and --style=fusion" 0 "" "*" DISPLAY=$live XDG_RUNTIME_DIR="$work/runtime" -- -style fusion --style=fusion \
    --quit-after-first-frame

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
