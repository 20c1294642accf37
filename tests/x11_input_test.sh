#!/usr/bin/env bash
# The program on a real X server (Xvfb) with a window manager (openbox), driven by XTest input
# as a person gives it:
#   1. a popup added with the defaults ("Add Item to Menu Bar", Enter twice), opened, and a
#      double click with no delay on its item Item_01 while the program is busy for a moment
#      (stopped, so that both clicks wait for it): one action dialog, no error box;
#      both prompts carry the program's icon (the main window's _NET_WM_ICON);
#   2. the dialog closed, and the main window destroyed by another client (xdotool windowclose):
#      the program ends by itself with exit code 0.
#
#   x11_input_test.sh <orvane binary>
set -uo pipefail

program=$1
source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
need_tools "Debian: xvfb, openbox, xdotool, x11-utils" Xvfb openbox xdotool xwininfo xprop

start_xvfb 1280x1024 || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
start_openbox
sleep 1

origin() {
    local info
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
}

relax_asan_for_xkb
QT_QPA_PLATFORM=xcb "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)
main=$(await_window Orvane)
if [ -z "$main" ]; then
    echo "FAILED: the main window did not appear"
    exit 1
fi
sleep 0.5  # mapped is not yet ready for input: the window manager may still be placing it
origin "$main"

# The icon a window gives the window manager (_NET_WM_ICON), as a checksum.
icon_of() {
    xprop -notype -id "$1" 32c _NET_WM_ICON 2>/dev/null | sed 's/^_NET_WM_ICON//' | md5sum
}
program_icon=$(icon_of "$main")
[ "$(xprop -notype -id "$main" 32c _NET_WM_ICON | wc -c)" -gt 100 ] || fail "the main window has no icon"

# "Add Item to Menu Bar" lies across the middle of the 256 x 103 client area, 16 to 41 pixels
# down; both prompts keep their defaults, and both carry the program's icon.
xdotool mousemove $((x + 128)) $((y + 28)) click 1
for n in 1 2; do
    prompt=$(await_window "Add menu")
    [ -n "$prompt" ] || { fail "no prompt"; break; }
    [ "$(icon_of "$prompt")" = "$program_icon" ] || fail "prompt $n does not carry the program's icon"
    xdotool windowactivate --sync "$prompt" key Return
    sleep 0.3
done
for _ in $(seq 50); do
    origin "$main"
    [ "$height" -gt 103 ] && break
    sleep 0.1
done
[ "$height" -gt 103 ] || fail "no menu bar appeared"
bar=$((height - 103))

# Submenu_01 is the bar's first entry; Item_01 is the first row of its popup, just below it.
xdotool mousemove $((x + 30)) $((y + bar / 2)) click 1
sleep 0.5
xdotool mousemove $((x + 40)) $((y + bar + 12))
sleep 0.2
kill -STOP "$app"
xdotool click --repeat 2 --delay 0 1
sleep 0.3
kill -CONT "$app"
dialog=$(await_window Item_01)
[ -n "$dialog" ] || fail "the double click opened no dialog"
sleep 1  # time for a second dialog or an error box to appear
[ "$(count_windows Item_01)" -eq 1 ] || fail "$(count_windows Item_01) dialogs are open"
[ "$(count_windows Orvane)" -eq 1 ] || fail "an error box is open"
grep -q "Error" "$work/orvane.log" && fail "an error was reported: $(grep Error "$work/orvane.log")"

# The dialog's close box, then the main window destroyed from outside.
[ -n "$dialog" ] && xdotool windowclose "$dialog"
sleep 0.5
xdotool windowclose "$main"
ended=no
for _ in $(seq 100); do
    if ! kill -0 "$app" 2>/dev/null; then
        ended=yes
        break
    fi
    sleep 0.1
done
if [ "$ended" = yes ]; then
    wait "$app"
    code=$?
    [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
else
    fail "the program still runs 10 s after its main window was destroyed"
fi

if [ "$failures" -gt 0 ]; then
    echo "--- the program's output:"
    cat "$work/orvane.log"
    exit 1
fi
echo "one dialog for a double click, no error box; the program ended with 0 when its window went"
