#!/usr/bin/env bash
# The bar's overflow popup ("»") on a low screen, on a real X server (Xvfb) with a window manager
# (openbox), under XTest input. 24 popups are added with "Add Item to Menu Bar" (the last one
# captioned "&Qux"); the 240-pixel screen has room for a few rows of the bar, the rest sits in the
# overflow popup, which is taller than the screen. Then:
#   1. the overflow popup, opened by the keyboard (F10, Left) and by the mouse, lies inside the
#      screen and scrolls;
#   2. its first entry, an entry out of view and its last one are reached by the keyboard
#      (arrows, Right, Enter) and by the mouse (the wheel, a click on the entry, a click on its
#      item), each giving the action dialog of the same item;
#   3. Alt+Q opens "&Qux" from the overflow popup; Enter chooses its item.
#
#   x11_overflow_test.sh <orvane binary>
set -uo pipefail

program=$1
popups=24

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
# The program's visible popups (override-redirect windows), one id a line.
popups_shown() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        xwininfo -id "$id" | grep -q "Override Redirect State: yes" && echo "$id"
    done
}
# Waits for a popup other than $1 (none: any); its id in $popup, its geometry in g*.
wait_popup() {
    local other=${1:-} id
    for _ in $(seq 50); do
        for id in $(popups_shown); do
            if [ "$id" != "$other" ]; then
                popup=$id
                geometry "$popup"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
inside() {  # the last geometry lies on the screen
    [ "$gx" -ge 0 ] && [ "$gy" -ge 0 ] && [ $((gx + gw)) -le $screen_w ] &&
        [ $((gy + gh)) -le $screen_h ] || fail "$1 ($gw x $gh at $gx,$gy) is not inside the screen"
}
answer_prompt() {  # the text typed in (none: the default kept)
    local prompt
    prompt=$(await_window "Add menu")
    [ -n "$prompt" ] || { fail "no prompt"; return 1; }
    if [ -n "${1:-}" ]; then
        xdotool windowactivate --sync "$prompt" key ctrl+a type "$1"
    fi
    xdotool windowactivate --sync "$prompt" key Return
    sleep 0.2
}
# The action dialog that the last choice opened: its title in $seen, answered "Continue.".
take_dialog() {
    local dialog id
    seen=""
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --name '^Item_[0-9]+$' 2>/dev/null); do
            dialog=$id
        done
        [ -n "${dialog:-}" ] && break
        sleep 0.1
    done
    [ -n "${dialog:-}" ] || return 1
    seen=$(xdotool getwindowname "$dialog")
    xdotool windowactivate --sync "$dialog" key Tab space
    sleep 0.3
}
main_window() {
    geometry "$main"
    mx=$gx
    my=$gy
    bar=$((gh - 103))
}

relax_asan_for_xkb
QT_QPA_PLATFORM=xcb "$program" >"$work/orvane.log" 2>&1 &
app=$!
pids+=($app)
main=$(await_window Orvane)
[ -n "$main" ] || { echo "FAILED: the main window did not appear"; exit 1; }
sleep 0.5

for n in $(seq 1 $popups); do
    main_window
    xdotool mousemove $((mx + 128)) $((my + bar + 28)) click 1
    if [ "$n" -eq $popups ]; then
        answer_prompt "&Qux"
    else
        answer_prompt
    fi
    answer_prompt
done
main_window
xdotool windowactivate --sync "$main"
sleep 0.3

# 1. By the keyboard: F10 opens the first popup, Left goes round to the overflow entry.
xdotool key F10 Left
wait_popup || { echo "FAILED: F10, Left opened no popup"; exit 1; }
more=$popup
inside "the overflow popup"
more_x=$gx
more_y=$gy
more_h=$gh
xdotool key Escape Escape
sleep 0.3

# Its rows: the height of Submenu_01's popup of one item is a row and the frame.
xdotool mousemove $((mx + 30)) $((my + 8)) click 1
wait_popup || fail "Submenu_01 did not open"
one=$gh
xdotool key Escape
sleep 0.2

# Taller than the screen would hold: as high as the screen, so it scrolls.
[ $((more_h + one)) -gt $screen_h ] || fail "the overflow popup ($more_h pixels high) does not fill the screen's height"

# By the mouse: the overflow entry ends the bar's last row, where the overflow popup opened.
overflow_x=$((more_x + 6))
overflow_y=$((my + bar - 8))
xdotool mousemove "$overflow_x" "$overflow_y" click 1
wait_popup || fail "a click on the overflow entry opened no popup"
inside "the overflow popup opened by the mouse"
[ "$gx" -eq "$more_x" ] && [ "$gy" -eq "$more_y" ] || fail "the click opened another popup"
xdotool key Escape
sleep 0.2

# 2. The first entry, the third from the end (out of view) and the last.
for which in first out-of-view last; do
    # By the keyboard.
    xdotool windowactivate --sync "$main"
    case $which in
        first) keys=() ;;
        out-of-view) keys=(End Up Up) ;;
        last) keys=(End) ;;
    esac
    xdotool key F10 Left
    wait_popup || { fail "$which: the overflow popup did not open"; continue; }
    more=$popup  # a popup's window is made anew each time it opens
    [ ${#keys[@]} -gt 0 ] && xdotool key "${keys[@]}"
    xdotool key Right
    wait_popup "$more" || fail "$which: its popup did not open"
    inside "$which: its popup"
    xdotool key Return
    take_dialog || { fail "$which: Enter gave no dialog"; continue; }
    by_keyboard=$seen

    # By the mouse: the wheel to the end for the lower ones, then the entry and its item.
    xdotool windowactivate --sync "$main"
    xdotool mousemove "$overflow_x" "$overflow_y" click 1
    wait_popup || { fail "$which: the overflow popup did not open"; continue; }
    more=$popup
    row=$one
    rows=$(((gh - one) / row + 1))  # rows shown: the scroll arrows take less than a row
    y=$((gy + gh / 2))
    if [ "$which" != first ]; then
        xdotool mousemove $((gx + gw / 2)) "$y"
        for _ in $(seq 20); do
            xdotool click 5
        done
        sleep 0.2
    fi
    case $which in
        first) at=1 ;;
        out-of-view) at=$((rows - 2)) ;;
        last) at=$rows ;;
    esac
    # The rows lie between the scroll arrows, which share what is left over.
    scroller=$(((gh - (one - row) - rows * row) / 2))
    [ "$scroller" -ge 0 ] || scroller=0
    y=$((gy + (one - row) / 2 + scroller + (at - 1) * row + row / 2))
    xdotool mousemove $((gx + gw / 2)) "$y" click 1
    wait_popup "$more" || { fail "$which: a click on its entry opened no popup"; continue; }
    inside "$which: its popup, by the mouse"
    xdotool mousemove $((gx + gw / 2)) $((gy + gh / 2)) click 1
    take_dialog || { fail "$which: a click on its item gave no dialog"; continue; }
    [ "$seen" = "$by_keyboard" ] ||
        fail "$which: the keyboard reached $by_keyboard, the mouse $seen"
    case $which in
        last) [ "$seen" = "Item_$popups" ] || fail "the last entry's item is $seen" ;;
        out-of-view) [ "$seen" = "Item_$((popups - 2))" ] || fail "the entry out of view's item is $seen" ;;
    esac
done

# 3. Alt+Q: "&Qux" is in the overflow popup.
xdotool windowactivate --sync "$main" key alt+q
sleep 0.3
[ "$(popups_shown | wc -l)" -eq 2 ] || fail "Alt+Q did not open Qux's popup in the overflow popup"
xdotool key Return
take_dialog || fail "Alt+Q, Enter gave no dialog"
[ "$seen" = "Item_$popups" ] || fail "Alt+Q, Enter chose $seen"

grep -q "Error" "$work/orvane.log" && fail "an error was reported: $(grep Error "$work/orvane.log")"
if [ "$failures" -gt 0 ]; then
    echo "--- the program's output:"
    cat "$work/orvane.log"
    exit 1
fi
echo "the overflow popup of a bar of $popups popups on a $screen_h-pixel screen: inside the screen, scrolling, its entries reached by keyboard and mouse, Alt+Q"
