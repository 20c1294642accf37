#!/usr/bin/env bash
# A popup taller than the screen, on a real X server (Xvfb) with a window manager (openbox), under
# XTest input as a person gives it. The screen is 240 pixels high; the popup Submenu_01 gets
# twelve items, each put after the last one through its action dialog (the popup clicked open,
# End, Enter; in the dialog Down, Down, Tab, Space; the prompt's default kept). Then:
#   1. the popup's window lies inside the screen and shows fewer rows than it has: it scrolls;
#   2. every item is clicked with the mouse, those out of view after the wheel has brought them
#      in (three rows a notch): each click opens the action dialog of that very item.
#
#   x11_popups_test.sh <orvane binary>
set -uo pipefail

program=$1
items=12

source "$(dirname "${BASH_SOURCE[0]}")/support/outside.sh"
need_tools "Debian: xvfb, openbox, xdotool, x11-utils" Xvfb openbox xdotool xwininfo

screen_w=800
screen_h=240
start_xvfb ${screen_w}x${screen_h} || { echo "SKIPPED: Xvfb did not start"; exit $skip; }
start_openbox
sleep 1

geometry() {  # x y width height of a window
    local info
    info=$(xwininfo -id "$1")
    gx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    gy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    gw=$(awk '/Width:/ {print $2}' <<<"$info")
    gh=$(awk '/Height:/ {print $2}' <<<"$info")
}
# The open popup: the program's visible override-redirect window that is not the main window.
popup_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$main" ] && continue
        if xwininfo -id "$id" | grep -q "Override Redirect State: yes"; then
            echo "$id"
            return
        fi
    done
}
wait_popup() {
    for _ in $(seq 50); do
        popup=$(popup_window)
        [ -n "$popup" ] && return 0
        sleep 0.1
    done
    return 1
}
# Answers the action dialog titled $1 with the keys given, then waits for it to go.
answer_dialog() {
    local title=$1 dialog
    shift
    dialog=$(await_window "$title")
    [ -n "$dialog" ] || { fail "no dialog $title"; return 1; }
    xdotool windowactivate --sync "$dialog" key --delay 80 "$@"
    sleep 0.3
}
answer_prompt() {
    local prompt
    prompt=$(await_window "Add menu")
    [ -n "$prompt" ] || { fail "no prompt"; return 1; }
    xdotool windowactivate --sync "$prompt" key Return
    sleep 0.3
}

# Under AddressSanitizer: libxkbcommon-x11 reads names with strndup up to the end of an X reply
# (see x11_input_test.sh).
relax_asan_for_xkb
QT_QPA_PLATFORM=xcb "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)
main=$(await_window Orvane)
[ -n "$main" ] || { echo "FAILED: the main window did not appear"; exit 1; }
sleep 0.5
geometry "$main"
mx=$gx
my=$gy

# Submenu_01{Item_01}, with the defaults.
xdotool mousemove $((mx + 128)) $((my + 28)) click 1
answer_prompt
answer_prompt
for _ in $(seq 50); do
    geometry "$main"
    [ "$gh" -gt 103 ] && break
    sleep 0.1
done
bar=$((gh - 103))
[ "$bar" -gt 0 ] || { echo "FAILED: no menu bar appeared"; exit 1; }
open_popup() {
    xdotool mousemove $((mx + 30)) $((my + bar / 2)) click 1
    wait_popup || { fail "the popup did not open"; return 1; }
    geometry "$popup"
}

# The popup's rows as measured from its height with one and with two items.
open_popup && one=$gh
xdotool key End Return
answer_dialog Item_01 Down Down Tab space && answer_prompt
open_popup && two=$gh
row=$((two - one))
chrome=$((one - row))
xdotool key Escape
[ "$row" -gt 0 ] || { echo "FAILED: rows of $row pixels"; exit 1; }

for n in $(seq 3 "$items"); do
    open_popup
    xdotool key End Return
    answer_dialog "$(printf "Item_%02d" $((n - 1)))" Down Down Tab space && answer_prompt
done

# 1. Inside the screen, and scrolling.
open_popup
[ "$gx" -ge 0 ] && [ "$gy" -ge 0 ] && [ $((gx + gw)) -le $screen_w ] && [ $((gy + gh)) -le $screen_h ] ||
    fail "the popup ($gw x $gh at $gx,$gy) is not inside the ${screen_w}x$screen_h screen"
shown=$(((gh - chrome) / row))
[ "$shown" -lt "$items" ] || fail "the popup shows all $items rows ($gh pixels high): it does not scroll"
scroller=$(((gh - chrome - shown * row) / 2))
xdotool key Escape
sleep 0.3

# 2. Every item by the mouse.
for k in $(seq 1 "$items"); do
    name=$(printf "Item_%02d" "$k")
    open_popup || continue
    top=0
    if [ "$k" -gt "$shown" ]; then
        notches=$(((k - shown + 2) / 3))
        xdotool mousemove $((gx + gw / 2)) $((gy + gh / 2))
        for _ in $(seq "$notches"); do
            xdotool click 5
            sleep 0.05
        done
        top=$((3 * notches))
        [ "$top" -gt $((items - shown)) ] && top=$((items - shown))
    fi
    y=$((gy + chrome / 2 + scroller + (k - 1 - top) * row + row / 2))
    xdotool mousemove $((gx + gw / 2)) "$y" click 1
    dialog=$(await_window "$name")
    if [ -z "$dialog" ]; then
        fail "the click on row $k of the scrolled popup did not open $name's dialog"
        xdotool key Escape
        continue
    fi
    xdotool windowactivate --sync "$dialog" key Tab space
    sleep 0.3
done

grep -q "Error" "$work/orvane.log" && fail "an error was reported: $(grep Error "$work/orvane.log")"
if [ "$failures" -gt 0 ]; then
    echo "--- the program's output:"
    cat "$work/orvane.log"
    exit 1
fi
echo "a popup of $items items on a $screen_h-pixel screen shows $shown rows and scrolls; every item was clicked"
