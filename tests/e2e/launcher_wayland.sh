#!/usr/bin/env bash
# The real launcher under a Wayland compositor (weston), watched through the compositor's own
# screenshots: the window appears, shows its skin, and no pixel of the skin's key colour reaches
# the screen. Then, with weston drawing into a window of a private virtual X display (which gives
# it a pointer and a keyboard that xdotool drives), dragging, the holes, the buttons, the editor
# and the message box.
#
#   launcher_wayland.sh <Launcher executable> <folder for the screenshots>
#
# When a qt.conf or autorun.sh lies beside the executable (a medium), its whole folder is copied,
# so the launcher runs with the libraries and plugins it brings; otherwise only the executable.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"

launcher_exe=$1
mkdir -p "$2"
artefacts=$(cd "$2" && pwd)
skin=$here/../../assets/skin.bmp

scratch_space

# The compositor's desktop: one flat colour, no panel, no animations, never idle.
background='rgb(32,64,96)'
cat > "$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none
[input-method]
path=
INI
mkdir -p "$work/xdg" "$work/shots" "$work/home"
chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
export HOME=$work/home

# The program folder: the launcher, its settings and a cover.
folder=$work/disc
launcher_dir=$(dirname "$launcher_exe")
if [ -e "$launcher_dir/qt.conf" ] || [ -e "$launcher_dir/autorun.sh" ]; then
    cp -r "$launcher_dir" "$folder"
else
    mkdir -p "$folder"
    cp "$launcher_exe" "$folder/"
fi
launcher=$folder/$(basename "$launcher_exe")
convert -size 301x319 xc:'rgb(220,40,40)' "$folder/cover.jpg"
printf '[Frame]\r\nFrameName=Wayland 測試片名 with a long title\r\nCoverPic=cover.jpg\r\n[Player]\r\nWMP=1\r\nWMP_Path=./no-such-player\r\n' \
    > "$folder/Launcher.ini"

sockets=0
# start_weston <backend options...>: a compositor on a socket of this test's own; waits until its
# desktop is drawn.
start_weston() {
    sockets=$((sockets + 1))
    socket=launcher-test-$$-$sockets
    weston --config="$work/weston.ini" --socket="$socket" --use-pixman --debug \
        --width=1024 --height=768 "$@" >"$artefacts/wayland-weston-$sockets.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    wait_until 10 test -S "$XDG_RUNTIME_DIR/$socket" &&
        wait_until --every 0.1 10 desktop_drawn
}
# The desktop is looked at away from the top-left corner, where a compositor with a seat draws its
# pointer until the pointer first moves.
desktop_drawn() { shoot "$work/desktop.png" && [ "$(pixel "$work/desktop.png" 512 700)" = "32,64,96" ]; }
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

shoot() { # shoot <png>: what the compositor shows
    rm -f "$work/shots/"*.png
    (cd "$work/shots" && WAYLAND_DISPLAY=$socket timeout 20 weston-screenshooter >/dev/null 2>&1) &&
        mv "$work/shots/"*.png "$1" 2>/dev/null
}
count_green() { # count_green <png>: pixels of pure green
    convert "$1" -alpha off -fill black +opaque 'rgb(0,255,0)' -fill white -opaque 'rgb(0,255,0)' \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
window_box() { # window_box <png>: "x y w h" of what is not desktop, nothing when there is none
    local box
    # The pointer, where it is parked in the bottom-right corner, is no window.
    box=$(convert "$1" -alpha off -fill "$background" -draw 'rectangle 992,732 1023,767' \
        -bordercolor "$background" -border 1 -trim -format '%X %Y %w %h' info: 2>/dev/null)
    read -r x y w h <<<"${box//+/}"
    [ "$w" -gt 1 ] 2>/dev/null && echo "$((x - 1)) $((y - 1)) $w $h"
}
some_window() { shoot "$1" && [ -n "$(window_box "$1")" ]; } # some_window <png>: a window shows
window_shown() { # window_shown <png>: the launcher window shows, its cover painted (it comes last)
    local box x y
    shoot "$1" && box=$(window_box "$1") && [ -n "$box" ] || return 1
    read -r x y _ _ <<<"$box"
    near "$(pixel "$1" $((x + 60)) $((y + 340)))" "220,40,40" 20
}
wait_window() { # wait_window <png>: waits until the launcher window shows whole; prints its box
    wait_until --every 0.1 10 window_shown "$1"
    window_box "$1"
}
window_at() { # window_at <png> <x> <y>: the launcher window shows whole at x, y
    window_shown "$1" && [ "$(window_box "$1" | cut -d' ' -f1,2)" = "$2 $3" ]
}
moved_from() { ! window_at "$@"; }
# still <png>: the screen shows the same as at the last call
still() {
    shoot "$1" || return 1
    if [ -e "$work/still.png" ] && [ "$(compare -metric AE "$1" "$work/still.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    cp "$1" "$work/still.png"
    return 1
}
# same_pixels <png> <x> <y> <expected png> <ex> <ey> <w> <h>: the two areas are equal, pixel for pixel
same_pixels() {
    local differ
    convert "$1" -alpha off -crop "$7x$8+$2+$3" +repage "$work/area.png"
    convert "$4" -alpha off -crop "$7x$8+$5+$6" +repage "$work/expected-area.png"
    differ=$(compare -metric AE "$work/area.png" "$work/expected-area.png" null: 2>&1)
    [ "$differ" = "0" ] || { echo "  $differ pixels differ" >&2; return 1; }
}
# The skin as it must show: its key colour replaced by the desktop below.
convert "$skin" -fill "$background" -opaque 'rgb(0,255,0)' "$work/expected.png"
# skin_shows <png> <x> <y>: the window at x, y shows the skin where no control covers it (the top
# band, the band between buttons and title strip, the bottom with its corners) and the desktop in
# its holes
skin_shows() {
    same_pixels "$1" "$2" "$3" "$work/expected.png" 0 0 580 8 &&
        same_pixels "$1" "$2" $(($3 + 380)) "$work/expected.png" 0 380 580 28 &&
        same_pixels "$1" "$2" $(($3 + 436)) "$work/expected.png" 0 436 80 60 &&
        same_pixels "$1" $(($2 + 534)) $(($3 + 436)) "$work/expected.png" 534 436 46 60 &&
        same_pixels "$1" "$2" $(($3 + 480)) "$work/expected.png" 0 480 580 16
}

runs=0
start_launcher() { # start_launcher <env assignments...>: the launcher on the current compositor
    runs=$((runs + 1))
    (cd / && exec env -u DISPLAY -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR WAYLAND_DISPLAY="$socket" "$@" \
        "$launcher" >"$artefacts/wayland-launcher-$runs.log" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
}

# --- Headless compositor -----------------------------------------------------------------
check "weston starts on its headless back-end" start_weston --backend=headless-backend.so

for how in "QT_QPA_PLATFORM=wayland" \
           "XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome"; do
    # shellcheck disable=SC2086
    start_launcher $how
    box=$(wait_window "$work/shown.png")
    check "with $how the window appears" test -n "$box"
    read -r wx wy ww wh <<<"${box:-0 0 0 0}"
    check "no pure green pixel is on screen ($(count_green "$work/shown.png") found)" \
        test "$(count_green "$work/shown.png")" = 0
    check "the window is the skin, 580 x 496 (was $ww x $wh): the two columns beyond it are clear" \
        test "$ww $wh" = "580 496"
    check "the skin shows, and the desktop through its corners" skin_shows "$work/shown.png" "$wx" "$wy"
    check "the cover shows its colours" near "$(pixel "$work/shown.png" $((wx + 170)) $((wy + 210)))" "220,40,40" 20
    [ "$runs" = 1 ] && convert "$work/shown.png" -crop 600x516+$((wx - 10))+$((wy - 10)) +repage \
        "$artefacts/wayland-launcher.png"
    stop "$launcher_pid"
done
stop "$weston_pid"

# --- Compositor with a seat: weston in a window of a virtual X display ---------------------
start_virtual_display
if ! start_weston --backend=x11-backend.so --output-count=1; then
    check "weston starts on its X11 back-end" false
    finish
    exit
fi
# weston's output is the only X window, at the display's top-left corner: X and Wayland
# coordinates agree. It takes the X keyboard focus, which no window manager gives it here.
output=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
[ -n "$output" ] && xdotool windowfocus "$output"
# weston's X11 back-end moves its pointer by how far the X pointer moved, from where its own
# pointer started (the top-left corner), not to where the X pointer is: at the top-left corner,
# where weston holds its pointer in, the two agree, and from there on they go together. The pointer
# is then parked in the bottom-right corner, which no window reaches, until it rests on one.
xdotool mousemove 0 0
sleep 0.3
xdotool mousemove 1000 740
start_launcher QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
log=$artefacts/wayland-launcher-$runs.log
toplevels() { grep -c 'xdg_surface@[0-9]*\.get_toplevel' "$log"; }
parented() { grep -c 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@' "$log"; }
closed() { grep -c 'xdg_toplevel@[0-9]*\.destroy()' "$log"; }
moves() { grep -c 'xdg_toplevel@[0-9]*\.move(' "$log"; }
at_least() { [ "$($1)" -ge "$2" ]; } # at_least <function> <count>
wait_count() { wait_until 5 at_least "$@"; } # wait_count <function> <count>

wait_until --every 0.1 10 some_window "$work/x11.png"
box=$(window_box "$work/x11.png")
check "the window appears on the compositor with a seat" test -n "$box"
read -r wx wy _ _ <<<"${box:-0 0 0 0}"
# The pointer rests on the cover, inside the window, so that its picture does not widen the box.
rest() { xdotool mousemove $((wx + 170)) $((wy + 210)); }
rest
box=$(wait_window "$work/x11.png")
read -r wx wy _ _ <<<"${box:-0 0 0 0}"

drag() { # drag <x> <y> <dx> <dy>: a press there, the pointer moved by dx, dy in two steps, release
    local before
    before=$(moves)
    xdotool mousemove "$1" "$2" mousedown 1
    # The compositor moves the window once the launcher asks it to; a press that is not the
    # launcher's asks nothing, and the wait runs out.
    wait_until 2 at_least moves $((before + 1))
    xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) mousemove $(($1 + $3)) $(($2 + $4)) mouseup 1
}
drag $((wx + 300)) $((wy + 4)) 80 50
wx=$((wx + 80)) wy=$((wy + 50))
rest
check "dragging the skin moves the window by the mouse's way" wait_until 5 window_at "$work/x11.png" "$wx" "$wy"
box=$(window_box "$work/x11.png")
read -r wx wy _ _ <<<"${box:-0 0 0 0}"

# A press in a corner hole is not the launcher's: dragging from there moves nothing.
drag $((wx + 2)) $((wy + 494)) 60 -40
rest
check "a press in a corner hole goes to the desktop below: the window stays" \
    not_within 1 moved_from "$work/x11.png" "$wx" "$wy"

# The title moves.
strip() { convert "$1" -crop 393x38+$((wx + 127))+$((wy + 426)) +repage rgb:-; }
cp "$work/x11.png" "$work/strip.png"
strip_moved() { shoot "$work/x11.png" && ! cmp -s <(strip "$work/strip.png") <(strip "$work/x11.png"); }
check "the title strip scrolls" wait_until 5 strip_moved

# The editor opens over the launcher; from the cover path, where it starts, six tabs lead to the
# save button, which Enter presses.
xdotool mousemove $((wx + 454)) $((wy + 366)) click 1
check "the editor button opens the editor" wait_count toplevels 2
check "the editor belongs to the launcher window" wait_count parented 1
# Its title bar is drawn by the client (the compositor draws none): the window's geometry holds
# it above the 445 x 547 form.
check "the editor has a title bar" grep -q -E 'set_window_geometry\(0, 0, 4[5-9][0-9], (5[5-9][0-9]|6[0-9][0-9])\)' "$log"
# Once the screen stands still the editor has painted, and has the keyboard.
wait_until --every 0.2 5 still "$work/editor.png"
convert "$work/editor.png" "$artefacts/wayland-editor.png"
xdotool key Tab Tab Tab Tab Tab Tab Return
# These settings have no movie and a player that is not there: the editor asks before it saves,
# over itself; Tab leads from "返回" to "儲存".
check "the editor asks before saving settings that will not work" wait_count toplevels 3
check "the question belongs to the editor" wait_count parented 2
wait_until --every 0.2 5 still "$work/question.png"
xdotool key Tab Return
check "the editor saves and closes" wait_count closed 2
check "what it saved is every key" grep -q '^GDivX_Path=' "$folder/Launcher.ini"

# A player that cannot be started: its message box opens over the launcher.
xdotool mousemove $((wx + 454)) $((wy + 176)) click 1
check "a failed launch opens a message box" wait_count toplevels 4
check "the message box belongs to the launcher window" wait_count parented 3
wait_until --every 0.2 5 still "$work/message.png"
convert "$work/message.png" "$artefacts/wayland-message.png"
xdotool key Return
check "Enter closes it" wait_count closed 3

# Closing.
xdotool mousemove $((wx + 560)) $((wy + 24)) click 1
wait_for_exit "$launcher_pid"
check "the close button ends the program with code 0" test "$status" = "0"

finish
