#!/usr/bin/env bash
# The main window with many popups, on a real X server (Xvfb) with a window manager (openbox),
# driven from outside with XTest input (xdotool) as a person gives it:
#   - the first popup through the real prompts; the user drags the window near the screen's
#     bottom-right corner by its title bar;
#   - with 1, 5, 13, 40 and 200 popups (made at once through the program's side door): the window
#     is as wide as the designed client area, the whole window, frame included, is inside the
#     work area, its left edge where the user left it, both buttons whole and clickable (a click
#     near the Add button's bottom edge opens the prompt, one near the Dump button's top edge
#     writes the dump), the focus back on the Add button once the prompt is closed (Space opens
#     it again), the first entry of the first and of the last row open their popups with the
#     mouse, and the last entry opens with the keyboard (F10, Left, ...), "»" included;
#   - all popups deleted, the last one through the real dialog: the window back to its one-row
#     size at the place the user left it (the bar keeps its empty strip);
#   - the focus back on the button that had it once the dialog has closed and after a click on
#     the title bar (Space presses it).
#
#   x11_work_area_test.sh <orvane_fed binary> <width>x<height>
set -uo pipefail

program=$1
screen=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/outside.sh"
need_tools "Debian: xvfb, openbox, xdotool, x11-utils" Xvfb openbox xdotool xwininfo xprop

start_xvfb "$screen" || { echo "FAILED: Xvfb did not start"; exit 1; }
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work"
start_openbox

# Waits up to 5 s for a visible window with exactly that title; prints its id.
window_titled() { await_window "$1" 5; }
gone() {
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
# The main window's client-side geometry (bar and client area): x y w h.
geometry() {
    local info
    info=$(xwininfo -id "$main")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
}
# Waits until the window has kept its place and size for a moment.
settle() {
    local before="" same=0
    for _ in $(seq 60); do
        sleep 0.1
        geometry
        if [ "$before" = "$x $y $w $h" ]; then
            same=$((same + 1))
            [ "$same" -ge 5 ] && return
        else
            same=0
        fi
        before="$x $y $w $h"
    done
}
dumps() { grep -c '^Menu Caption' "$work/stderr"; }
# Waits until the window manager has given the main window the activation and the keyboard back.
main_active() {
    for _ in $(seq 50); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] &&
            [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$main" ] && return 0
        sleep 0.05
    done
    return 1
}
# A window closed as a person does, with its close box (Alt+F4 to the window manager).
close_box() {
    xdotool windowactivate --sync "$1" key alt+F4 2>/dev/null
}

relax_asan_for_xkb
mkfifo "$work/commands"
sleep 100000 >"$work/commands" &  # keeps the side door open
pids+=($!)
QT_QPA_PLATFORM=xcb "$program" <"$work/commands" >"$work/stdout" 2>"$work/stderr" &
app=$!
pids+=($app)
command_program() {
    echo "$1" >"$work/commands"
    for _ in $(seq 100); do
        grep -qx "done $1" "$work/stdout" && break
        sleep 0.05
    done
    settle
}

main=$(window_titled Orvane)
[ -n "$main" ] || { echo "FAILED: the main window did not appear"; exit 1; }
sleep 0.5
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | tr -d ',' |
    awk '{print $3, $4, $5, $6}')
read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | tr -d ',' | awk '{print $3, $4, $5, $6}')
settle
client_w=$w client_h=$h
echo "screen $screen, work area ${aw}x${ah}+$ax+$ay, frame $left,$right,$top,$bottom," \
    "client area ${client_w}x${client_h}"

# The buttons' centres in the client area (twips / 15, from the form's design).
add_x=128 add_y=28 dump_y=60

# The first popup through the real prompts, both keeping their defaults.
xdotool mousemove $((x + add_x)) $((y + add_y)) click 1
for _ in 1 2; do
    prompt=$(window_titled "Add menu")
    [ -n "$prompt" ] || { fail "no prompt"; break; }
    xdotool windowactivate --sync "$prompt" key Return
    gone "Add menu" || true
done
settle
row=$((h - client_h))
[ "$row" -gt 0 ] || { fail "no menu bar appeared"; exit 1; }

# The user drags the window by its title bar near the bottom-right corner of the work area.
home_x=$((ax + aw - w - right - 8))
home_y=$((ay + ah - h - bottom - 8))
xdotool mousemove $((x + 40)) $((y - top / 2)) mousedown 1
sleep 0.1
for step in 1 2 3 4; do
    xdotool mousemove $((x + 40 + (home_x - x) * step / 4)) \
        $((y - top / 2 + (home_y - y) * step / 4))
    sleep 0.05
done
xdotool mouseup 1
settle
home_x=$x home_y=$y
echo "one popup: ${w}x${h} at $x,$y (the user's place)"

for popups in 1 5 13 40 200; do
    command_program "popups $popups"
    what="$popups popups (${w}x${h} at $x,$y)"
    echo "$what"
    [ "$w" -eq "$client_w" ] || fail "$what: the window is $w wide, not $client_w"
    [ "$h" -ge $((client_h + row)) ] || fail "$what: no room for the client area"
    [ $((x - left)) -ge "$ax" ] && [ $((y - top)) -ge "$ay" ] &&
        [ $((x + w + right)) -le $((ax + aw)) ] && [ $((y + h + bottom)) -le $((ay + ah)) ] ||
        fail "$what: the window is not inside the work area"
    [ "$x" -eq "$home_x" ] || fail "$what: the left edge moved from $home_x to $x"
    if [ "$popups" -eq 1 ]; then
        [ "$y" -eq "$home_y" ] || fail "$what: moved from where the user left it"
    fi
    client_y=$((y + h - client_h))

    # The Add button near its bottom edge: the prompt; closed, the focus is back on the button.
    xdotool mousemove $((x + add_x)) $((client_y + add_y + 10)) click 1
    prompt=$(window_titled "Add menu")
    if [ -n "$prompt" ]; then
        xdotool windowactivate --sync "$prompt" key Escape
        gone "Add menu" || fail "$what: the prompt did not close"
        xdotool key space
        prompt=$(window_titled "Add menu")
        [ -n "$prompt" ] || fail "$what: Space after the prompt closed did not press Add"
        [ -n "$prompt" ] && xdotool windowactivate --sync "$prompt" key Escape
        gone "Add menu" || true
    else
        fail "$what: a click on the Add button opened no prompt"
    fi
    # The Dump button near its top edge.
    before=$(dumps)
    xdotool mousemove $((x + add_x)) $((client_y + dump_y - 10)) click 1
    for _ in $(seq 30); do
        [ "$(dumps)" -gt "$before" ] && break
        sleep 0.1
    done
    [ "$(dumps)" -gt "$before" ] || fail "$what: a click on the Dump button wrote no dump"

    # The first entries of the first and of the last row, with the mouse: a popup whose first
    # item opens the dialog.
    for entry_y in $((y + row / 2)) $((client_y - row / 2)); do
        xdotool mousemove $((x + 20)) "$entry_y" click 1
        sleep 0.3
        xdotool key Down Return
        dialog=$(timeout 5 xdotool search --sync --onlyvisible --name '^Item_[0-9]+$' | head -n1)
        if [ -n "$dialog" ]; then
            title=$(xdotool getwindowname "$dialog")
            close_box "$dialog"
            gone "$title" || fail "$what: the dialog $title did not close"
        else
            fail "$what: the entry at y $entry_y opened nothing"
            xdotool key Escape Escape
        fi
    done
    # The last entry with the keyboard: F10 opens the first popup on its item, Left goes to the
    # last slot and opens its popup, Up goes to that popup's last entry: the last entry's item,
    # or in the overflow popup of "»" the last entry, which Return opens on its item.
    last=$(printf 'Item_%02d' "$popups")
    reached=no
    # Keys given while a popup is still opening on a loaded machine may land before it: up to
    # three tries, each from the main window active with nothing open.
    # The pointer out of the way first: over the bar or a popup it would choose what opens.
    xdotool mousemove "$ax" $((ay + ah - 1))
    for _ in 1 2 3; do
        main_active || fail "$what: the main window is not active again"
        xdotool key F10
        sleep 0.4
        if [ "$popups" -gt 1 ]; then  # with one entry, the first is the last
            xdotool key Left
            sleep 0.6
            xdotool key Up
            sleep 0.3
        fi
        xdotool key Return
        for _ in $(seq 15); do
            [ -n "$(xdotool search --onlyvisible --name "^$last\$")" ] && break
            sleep 0.1
        done
        [ -n "$(xdotool search --onlyvisible --name "^$last\$")" ] || xdotool key Return
        dialog=$(window_titled "$last")
        if [ -n "$dialog" ]; then
            close_box "$dialog"
            gone "$last" || fail "$what: the dialog $last did not close"
            reached=yes
            break
        fi
        xdotool key Escape Escape Escape
        sleep 0.5
    done
    [ "$reached" = yes ] || fail "$what: the keyboard did not reach $last"
done

# Everything deleted: the side door takes all popups but the first, the dialog the last one.
command_program "keep 1"
xdotool mousemove $((x + 20)) $((y + row / 2)) click 1
sleep 0.3
xdotool key Down Return
dialog=$(window_titled Item_01)
if [ -n "$dialog" ]; then
    read -r dx dy < <(xwininfo -id "$dialog" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
    xdotool mousemove $((dx + 189)) $((dy + 90)) click 1  # "Delete Item."
    sleep 0.2
    xdotool mousemove $((dx + 46)) $((dy + 154)) click 1  # "Ok"
    gone Item_01 || fail "the dialog did not close"
else
    fail "the first popup's item opened no dialog"
fi
settle
echo "all deleted: ${w}x${h} at $x,$y"
[ "$h" -eq $((client_h + row)) ] || fail "all deleted: the window is $h high, not $((client_h + row))"
[ "$x,$y" = "$home_x,$home_y" ] || fail "all deleted: not back at $home_x,$home_y"
# The focus comes back to the control that had it (the Dump button, clicked last): once the
# dialog has closed, and after a click on the title bar.
for moment in "the dialog closed" "a click on the title bar"; do
    if [ "$moment" = "a click on the title bar" ]; then
        xdotool mousemove $((x + 100)) $((y - top / 2)) click 1
    fi
    main_active || fail "$moment: the main window is not active"
    before=$(dumps)
    xdotool key space
    for _ in $(seq 30); do
        [ "$(dumps)" -gt "$before" ] && break
        sleep 0.1
    done
    [ "$(dumps)" -gt "$before" ] || fail "$moment: Space did not press the Dump button"
done
kill -0 "$app" 2>/dev/null || fail "the program ended"

if [ "$failures" -gt 0 ]; then
    echo "--- the program's output:"
    tail -n 20 "$work/stderr"
    exit 1
fi
echo "the window kept its client area and stayed inside the work area with up to 200 popups"
