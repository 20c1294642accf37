#!/usr/bin/env bash
# The program on a Wayland compositor (weston, its X11 backend on Xvfb), with Qt's own window
# decorations, driven from outside with real input through the X server (xdotool), as a person
# gives it. Windows are found on the screen: weston draws them on a black background.
#   - a popup added through the real prompts;
#   - a click on the main window's maximize box and a double click on its title bar: the program
#     runs on, the window keeps its size, and the dump still shows the popup;
#   - keys typed at once after a prompt closes (Esc, then F10 and Enter) reach the main window:
#     the first popup's item opens the action dialog;
#   - the dialog's minimize box: a click on the main window brings the dialog back; its maximize
#     box leaves it as it is; closed, the main window takes clicks again.
#
#   wayland_fixed_test.sh <orvane_fed binary>
set -uo pipefail

program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/outside.sh"
need_tools "Debian: xvfb, weston, xdotool, imagemagick" Xvfb weston xdotool import convert

start_xvfb 1280x1024 || { echo "FAILED: Xvfb did not start"; exit 1; }
# On a black background, without a panel.
start_weston 1024x768 background-color=0xff000000 panel-position=none '[input-method]' path=/bin/true ||
    { echo "FAILED: weston did not start"; cat "$work/weston.log"; exit 1; }

# The pointer enters weston's output from outside before every move: moves inside it are
# relative to where weston last saw the pointer.
point() {
    xdotool mousemove 1200 1000
    sleep 0.1
    xdotool mousemove "$1" "$2"
    sleep 0.1
}
click() {
    point "$1" "$2"
    xdotool click 1
}
# The box around everything that is not background on the screen (weston's cursor parked in the
# output's corner, left out): bx by bw bh.
bounds() {
    point 1023 767
    sleep 0.3
    import -window root "$work/shot.png"
    read -r bw bh bx by < <(convert "$work/shot.png" -crop 1000x740+0+0 -trim \
        -format '%w %h %X %Y' info: | tr -d '+')
}
# The same for what is not the main window (its place blacked out), nor the Debug window once
# a dump has shown it (debug_box: its place, "x0,y0 x1,y1").
debug_box=""
others() {
    point 1023 767
    sleep 0.3
    import -window root "$work/shot.png"
    local debug=()
    [ -z "$debug_box" ] || debug=(-draw "rectangle $debug_box")
    read -r ow oh ox oy < <(convert "$work/shot.png" -fill black \
        -draw "rectangle $main_x,$main_y $((main_x + main_w - 1)),$((main_y + main_h - 1))" \
        "${debug[@]}" -crop 1000x740+0+0 -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
}
alive() { kill -0 "$app" 2>/dev/null; }
dumps() { grep -c '^Menu Caption' "$work/stderr"; }

mkfifo "$work/commands"
sleep 100000 >"$work/commands" &
pids+=($!)
env -u DISPLAY WAYLAND_DISPLAY="$wayland_socket" XDG_RUNTIME_DIR="$wayland_runtime" \
    QT_QPA_PLATFORM=wayland "$program" <"$work/commands" >"$work/stdout" 2>"$work/stderr" &
app=$!
pids+=($app)
sleep 2
bounds
[ "$bw" -gt 200 ] || { echo "FAILED: the main window did not appear"; exit 1; }
echo "main window ${bw}x${bh} at $bx,$by"
title=$((by + 14))
client=$((by + bh - 103))  # the client area is the window's last 103 rows

# A popup with the defaults.
click $((bx + bw / 2)) $((client + 28))
for _ in 1 2; do
    sleep 1
    xdotool key Return
done
sleep 1
bounds
main_w=$bw main_h=$bh main_x=$bx main_y=$by
echo "with a popup: ${bw}x${bh} at $bx,$by"
[ "$main_h" -gt 136 ] || fail "no menu bar appeared"

# The maximize box (the second box from the right), then a double click on the title bar.
click $((bx + bw - 41)) "$title"
sleep 1
alive || fail "the maximize box ended the program: $(tail -n 2 "$work/stderr")"
bounds
[ "$bw $bh $bx $by" = "$main_w $main_h $main_x $main_y" ] ||
    fail "after the maximize box: ${bw}x${bh} at $bx,$by"
point $((bx + 60)) "$title"
xdotool click --repeat 2 --delay 80 1
sleep 1
alive || fail "a double click on the title ended the program: $(tail -n 2 "$work/stderr")"
bounds
[ "$bw $bh $bx $by" = "$main_w $main_h $main_x $main_y" ] ||
    fail "after a double click on the title: ${bw}x${bh} at $bx,$by"
before=$(dumps)
click $((bx + bw / 2)) $((by + bh - 103 + 60))
sleep 1
[ "$(dumps)" -gt "$before" ] && grep -q '^Item_01 ' "$work/stderr" ||
    fail "after the maximize requests the dump does not show the popup"
# A debugging build shows the dump in its Debug window beside the main window: from now on it
# is part of the background.
others
[ "${ow:-1}" -le 1 ] || debug_box="$ox,$oy $((ox + ow - 1)),$((oy + oh - 1))"
if [ -n "$debug_box" ]; then
    # weston put the Debug window where it likes (a Wayland client cannot place its windows),
    # over the main window too, and gave it the keyboard. The keys still reach the main window:
    # Tab and Space open the prompt there; Esc closes it, and F10 and Enter right after open the
    # dialog of the first item; Tab and Space (its "Ok") close that, and F10 and Enter right
    # after open it again; Tab and Space close it.
    xdotool key Tab space
    sleep 1
    xdotool key Escape F10 Return
    sleep 1
    others
    [ "${oh:-0}" -gt 180 ] ||
        fail "with the Debug window up, keys typed after the prompt closed were lost (${ow}x${oh})"
    xdotool key Tab space F10 Return
    sleep 1
    others
    [ "${oh:-0}" -gt 180 ] ||
        fail "with the Debug window up, keys typed after the dialog closed were lost (${ow}x${oh})"
    xdotool key Tab space
    sleep 1
    others
    [ "${ow:-1}" -le 1 ] || fail "Tab and Space did not close the dialog: ${ow}x${oh} at $ox,$oy"
    # The Debug window is still there (it follows the modal windows within the program, and
    # must not go with them).
    read -r dx0 dy0 dx1 dy1 < <(echo "$debug_box" | tr ', ' '  ')
    read -r dw _ < <(convert "$work/shot.png" -fill black \
        -draw "rectangle $main_x,$main_y $((main_x + main_w - 1)),$((main_y + main_h - 1))" \
        -crop "$((dx1 - dx0 + 1))x$((dy1 - dy0 + 1))+$dx0+$dy0" +repage -trim -format '%w %h' info:)
    [ "${dw:-1}" -gt 100 ] || fail "the Debug window went with the prompt or the dialog"
    # Where it covers the main window, the user drags it aside by its title bar, to the left of
    # the main window (partly off the screen if need be).
    if [ "$dx0" -lt $((main_x + main_w)) ] && [ "$dx1" -ge "$main_x" ] &&
        [ "$dy0" -lt $((main_y + main_h)) ] && [ "$dy1" -ge "$main_y" ]; then
        from_x=$((dx0 + 40)) from_y=$((dy0 + 14))
        to_x=$((main_x - 8 - (dx1 - dx0 + 1) + 40))
        [ "$to_x" -ge 4 ] || to_x=4
        point "$from_x" "$from_y"
        xdotool mousedown 1
        sleep 0.2
        for step in 1 2 3 4 5 6 7 8; do
            xdotool mousemove $((from_x + (to_x - from_x) * step / 8)) "$from_y"
            sleep 0.1
        done
        xdotool mouseup 1
        sleep 0.5
        debug_box=""
        others
        [ "${ow:-1}" -le 1 ] || debug_box="$ox,$oy $((ox + ow - 1)),$((oy + oh - 1))"
        [ "$((ox + ow))" -le "$main_x" ] || fail "the Debug window did not move aside: ${ow}x${oh} at $ox,$oy"
    fi
fi

# Esc closes a prompt, F10 and Enter right after it open the dialog of the first item.
client=$((by + bh - 103))
click $((bx + bw / 2)) $((client + 28))
sleep 1
xdotool key Escape F10 Return
sleep 1
others
echo "after Esc, F10, Enter: a window ${ow}x${oh} at $ox,$oy"
if [ "${oh:-0}" -gt 180 ]; then
    dialog="$ow $oh $ox $oy"
    # Its minimize box (the third from the right); a click on the main window brings it back.
    click $((ox + ow - 64)) $((oy + 14))
    sleep 1
    others
    [ "$ow $oh $ox $oy" != "$dialog" ] || fail "the dialog's minimize box did nothing"
    click $((main_x + 20)) $((main_y + main_h - 20))
    sleep 1
    others
    if [ "$ow $oh $ox $oy" = "$dialog" ]; then
        # Its maximize box: the dialog (a form made anew at each showing) keeps its size too.
        click $((ox + ow - 41)) $((oy + 14))
        sleep 1
        alive || fail "the dialog's maximize box ended the program: $(tail -n 2 "$work/stderr")"
        others
        [ "$ow $oh $ox $oy" = "$dialog" ] || fail "after its maximize box the dialog is ${ow}x${oh}"
        click $((ox + ow - 18)) $((oy + 14))  # its close box
        sleep 1
        others
        [ "${ow:-1}" -le 1 ] || fail "the dialog did not close"
        before=$(dumps)
        click $((main_x + main_w / 2)) $((main_y + main_h - 103 + 60))
        sleep 1
        [ "$(dumps)" -gt "$before" ] || fail "after the dialog the main window takes no click"
        # The dialog once more (a window made where the last one was): its maximize box.
        click $((main_x + 30)) $((main_y + main_h - 103 - 10))
        sleep 0.5
        xdotool key Down Return
        sleep 1
        others
        second="$ow $oh $ox $oy"
        [ "${oh:-0}" -gt 180 ] || fail "the dialog did not open a second time"
        click $((ox + ow - 41)) $((oy + 14))
        sleep 1
        alive || fail "the second dialog's maximize box ended the program"
        others
        [ "$ow $oh $ox $oy" = "$second" ] || fail "the second dialog's maximize box changed it"
        click $((ox + ow - 18)) $((oy + 14))
        sleep 1
    else
        fail "minimized, the dialog did not come back (${ow}x${oh} at $ox,$oy)"
    fi
else
    fail "keys typed after the prompt closed were lost: no dialog (${ow}x${oh})"
    xdotool key Escape
fi
alive || fail "the program ended"

if [ "$failures" -gt 0 ]; then
    echo "--- the program's output:"
    tail -n 20 "$work/stderr"
    exit 1
fi
echo "maximize requests leave the program running; keys after a prompt and a minimized dialog are not lost"
