#!/usr/bin/env bash
# The real launcher on a virtual X display, driven and watched through the X server only:
# xdotool for input, screenshots for output.
#
#   launcher_e2e.sh <Launcher executable> <folder for the screenshots>
set -uo pipefail

# A desktop session always has a session bus, and the toolkit's accessibility bridge asks it
# whether a screen reader runs. Without one, the D-Bus library (where dbus-x11 is installed)
# starts a bus itself: it writes into the home folder and outlives the launcher. The test runs
# on a private bus, as a desktop gives it.
if [ -z "${LAUNCHER_E2E_SESSION:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    LAUNCHER_E2E_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "$0")/../checks.sh"

launcher_exe=$1
mkdir -p "$2"
artefacts=$(cd "$2" && pwd)


scratch_space

start_virtual_display

# The program folder: the launcher, its settings, a cover, recording players and a system pack.
folder=$work/disc
mkdir -p "$folder/System_Pack" "$work/runtime"
chmod 700 "$work/runtime"
cp "$launcher_exe" "$folder/Launcher"
# The window font lies beside the built launcher as it does on the medium.
cp "$(dirname "$launcher_exe")/wqy-microhei.ttc" "$folder/"
convert -size 301x319 xc:'rgb(220,40,40)' "$folder/cover.jpg"
recorder='#!/bin/sh
echo started >> "$0.starts"
{ printf "%s\n" "$PWD" "$#"; for a in "$@"; do printf "%s\n" "$a"; done; } > "$0.tmp" && mv "$0.tmp" "$0.out"'
for name in powerdvd gdivx wmp; do
    printf '%s\n' "$recorder" > "$folder/$name.sh"
    chmod +x "$folder/$name.sh"
done
# The Linux launcher runs the Linux setup, systempack, rather than the Windows one beside it.
printf '%s\n' "$recorder" > "$folder/System_Pack/systempack"
chmod +x "$folder/System_Pack/systempack"
printf 'MZ' > "$folder/System_Pack/systempack.exe"
ini=$'[Frame]\r\nFrameName=End to end 測試片名 with a long title\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=./powerdvd.sh\r\nGDivX=1\r\nGDivX_Path=./gdivx.sh\r\nWMP=1\r\nWMP_Path=./wmp.sh\r\n'
printf '%s' "$ini" > "$folder/Launcher.ini"
printf 'a movie' > "$folder/My Movie.avi"

screenshot() { import -window root "$1" 2>/dev/null; }
# shows <png> <x> <y> <r,g,b>: the screen, shot now into that file, shows about that colour there
shows() { screenshot "$1" && near "$(pixel "$1" "$2" "$3")" "$4" 20; }
window_of() { # window_of <pid>: the launcher window of that process, waited for up to 5 s
    wait_until 5 first_window_of "$1"
}
first_window_of() {
    local pid id
    # The process itself or its child: a traced launcher is the child of strace.
    for pid in "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        # --all: a window with that name and of that process (xdotool joins with "or" otherwise)
        id=$(xdotool search --all --pid "$pid" --name "Corvale DivX Launcher" 2>/dev/null | head -n 1)
        [ -n "$id" ] && echo "$id" && return 0
    done
    return 1
}
geometry() { # geometry <window>: "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
at() { # at <window> <x> <y>: the window's top-left corner is there
    local x y
    read -r x y _ _ <<<"$(geometry "$1")"
    [ "$x $y" = "$2 $3" ]
}
moved_from() { ! at "$@"; }
no_window_named() { ! xdotool search --name "$1" >/dev/null 2>&1; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
hidden() { ! viewable "$1"; }
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state'; }
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
changed_ms_ago() { # changed_ms_ago <file> <ms>: the file was last changed at least that long ago
    local changed
    changed=$(stat -c %.6Y "$1") || return 1
    [ "$(now_us)" -ge $((${changed//[!0-9]/} + $2 * 1000)) ]
}
# still <window>: the window shows the same pixels as at the last call for it
still() {
    import -window "$1" "$work/still-now.png" 2>/dev/null || return 1
    if [ -e "$work/still-$1.png" ] &&
        [ "$(compare -metric AE "$work/still-now.png" "$work/still-$1.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$work/still-now.png" "$work/still-$1.png"
    return 1
}
# The editor's face, at its bottom-left corner, where the launcher below is orange: it shows once
# the editor has painted.
editor_shows() { shows "$1" $((ex + 5)) $((ey + 540)) 239,239,239; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# pointer_drags <window> <x> <y>: with no button held, the pointer goes elsewhere (a place of its
# own on each call), and the window has left x, y
nudges=0
pointer_drags() {
    nudges=$((nudges + 1))
    xdotool mousemove $((560 + nudges % 2 * 60)) $((420 + nudges % 3 * 40))
    moved_from "$@"
}
runs=0
mkdir -p "$work/home"
touch "$work/before"
start_launcher() {
    runs=$((runs + 1))
    # The first run is traced, to see every file it writes (the leak checker of a sanitizer
    # build cannot work under a tracer, so it sits that run out).
    local trace=()
    [ "$runs" = 1 ] && trace=(env ASAN_OPTIONS=detect_leaks=0
                              strace -f -qq -e trace=%file,%desc -o "$work/files.trace")
    (cd / && HOME=$work/home XDG_RUNTIME_DIR=$work/runtime \
        exec "${trace[@]}" "${1:-$folder}/Launcher" >"$artefacts/e2e-launcher-$runs.log" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
    window=$(window_of "$launcher_pid")
}

# --- Without a window manager ------------------------------------------------------------
start_launcher
check "the window appears" test -n "$window"
check "the window is at 200, 130" wait_until 5 at "$window" 200 130
check "... and 582 x 496" test "$(geometry "$window")" = "200 130 582 496"

# The cover is the last thing painted: once it shows, the whole window is there.
check "the cover shows its colours" \
    wait_until 5 shows "$work/first.png" $((200 + 170)) $((130 + 210)) "220,40,40"
root_colour=$(pixel "$work/first.png" 5 5)
check "the green bottom-left corner is a hole" near "$(pixel "$work/first.png" 201 624)" "$root_colour" 0
check "the green bottom-right corner is a hole" near "$(pixel "$work/first.png" 778 624)" "$root_colour" 0
check "the two columns beyond the skin are holes" near "$(pixel "$work/first.png" 781 140)" "$root_colour" 0
check "the skin is shown" bash -c "! [ '$(pixel "$work/first.png" 500 140)' = '$root_colour' ]"
strip() { convert "$1" -crop 393x38+327+556 +repage rgb:-; } # strip <png>: the title strip's pixels
strip_moved() { screenshot "$work/second.png" && ! cmp -s <(strip "$work/first.png") <(strip "$work/second.png"); }
check "the title strip scrolls" wait_until 5 strip_moved
convert "$work/first.png" -crop 582x496+200+130 +repage "$artefacts/e2e-launcher.png"

# Player buttons and the system pack.
for entry in "powerdvd 80" "gdivx 128" "wmp 176"; do
    set -- $entry
    rm -f "$folder/$1.sh.out"
    click_at $((200 + 454)) $((130 + $2))
    check "the $1 button starts its player" wait_until 5 test -e "$folder/$1.sh.out"
done
check "WMP got the movie path as one argument" \
    test "$(sed -n 2,3p "$folder/wmp.sh.out" | tr '\n' '|')" = "1|My Movie.avi|"
check "the players run in the program folder" test "$(sed -n 1p "$folder/gdivx.sh.out")" = "$folder"
check "PowerDVD got the list file" test "$(sed -n 3p "$folder/powerdvd.sh.out")" = "$work/runtime/Divx.m3u"
check "the list file holds the movie" test "$(cat "$work/runtime/Divx.m3u")" = "$folder/My Movie.avi"
rm -f "$folder/System_Pack/systempack.out"
click_at $((200 + 454)) $((130 + 314))
check "the system pack button runs the Linux setup" wait_until 5 test -e "$folder/System_Pack/systempack.out"
check "the setup gets no argument" test "$(sed -n 2p "$folder/System_Pack/systempack.out")" = "0"
check "the setup runs in its own folder" \
    test "$(sed -n 1p "$folder/System_Pack/systempack.out")" = "$folder/System_Pack"

# A double click, a habit from desktop icons, starts one player. It comes more than a second after
# WMP's last start, which would otherwise take its first click for the second of a pair.
wait_until 5 changed_ms_ago "$folder/wmp.sh.out" 1100
rm -f "$folder/wmp.sh.out" "$folder/wmp.sh.starts"
xdotool mousemove $((200 + 454)) $((130 + 176)) click --repeat 2 --delay 120 1
check "a double click starts the player" wait_until 5 test -e "$folder/wmp.sh.out"
started_again() { [ "$(wc -l < "$folder/wmp.sh.starts")" -gt 1 ]; }
check "... once" not_within 1.5 started_again

# The editor: open, save without change, compare the bytes written.
click_at $((200 + 454)) $((130 + 366))
editor=$(window_named "INI 編輯器")
check "the editor opens" test -n "$editor"
check "the editor is at 365, 109" wait_until 5 at "$editor" 365 109
read -r ex ey _ _ <<<"$(geometry "$editor")"
check "the editor paints" wait_until 5 editor_shows "$work/editor.png"
convert "$work/editor.png" -crop 445x547+365+109 +repage "$artefacts/e2e-editor.png"
click_at $((ex + 176 + 64)) $((ey + 511 + 12))
# Saving closes the editor once the file is written.
check "the editor closes after saving" wait_until 5 no_window_named "INI 編輯器"
expected=$'[Frame]\r\nFrameName=End to end 測試片名 with a long title\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=./powerdvd.sh\r\nGDivX=1\r\nGDivX_Path=./gdivx.sh\r\nWMP=1\r\nWMP_Path=./wmp.sh\r\n'
check "saving writes the expected bytes" cmp -s "$folder/Launcher.ini" <(printf '%s' "$expected")

# Browsing for a player, through the real file dialog: it opens in the program folder (a name
# typed alone is found there), and the program is stored as picked, no extension added.
open_editor() {
    click_at $((200 + 454)) $((130 + 366))
    editor=$(window_named "INI 編輯器")
    wait_until 5 editor_shows "$work/editor.png"
}
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
new_window() { # new_window: prints the first visible window that was not in $known
    local id
    id=$(comm -13 <(echo "$known") <(visible_windows) | head -n 1)
    [ -n "$id" ] && echo "$id"
}
open_editor
known=$(visible_windows)
click_at $((ex + 406 + 16)) $((ey + 364 + 11))
dialog=$(wait_until 5 new_window)
check "the PowerDVD browse button opens a file dialog" test -n "$dialog"
check "the file dialog takes the keyboard" wait_until 5 has_keyboard "$dialog"
# Its list of files is filled in the background: the picture is taken once it stands still.
wait_until --every 0.2 5 still "$dialog"
screenshot "$work/dialog.png"
convert "$work/dialog.png" -crop 1024x768+0+0 +repage "$artefacts/e2e-browse.png"
xdotool type --delay 20 "gdivx.sh"
xdotool key Return
check "the file dialog closes on Enter" wait_until 5 hidden "$dialog"
# The editor takes clicks again once the dialog's loop has ended and it has painted where the
# dialog was; a click before that is lost (under load it was, and every later step failed).
wait_until --every 0.2 5 still "$editor"
click_at $((ex + 176 + 64)) $((ey + 511 + 12))
check "the program picked is stored as it is, relative to the medium" \
    wait_until 5 grep -q $'^PowerDVD_Path=./gdivx.sh\r$' "$folder/Launcher.ini"
check "the editor closes after saving the browsed path" wait_until 5 no_window_named "INI 編輯器"

# Dragging the skin moves the window, with nothing but the launcher itself.
xdotool mousemove 500 150 mousedown 1 mousemove 540 170 mousemove 600 200 mouseup 1
check "dragging without a window manager moves the window" wait_until 5 at "$window" 300 180
xdotool mousemove 500 200 mousedown 3 mousemove 560 260 mouseup 3
check "a right-button drag does not move it" not_within 1 moved_from "$window" 300 180
# A press and release in the same instant, as a touchpad's tap gives, moves nothing, and the window
# does not follow the pointer afterwards.
xdotool mousemove 500 200 mousedown 1 mouseup 1
check "a click on the skin leaves the window where it was" not_within 1.5 pointer_drags "$window" 300 180

# --- The ▶ of the bottom bar ------------------------------------------------------------
# A click on it plays with the first enabled player (PowerDVD, whose program the editor set to
# gdivx.sh above), as that button does; a press on it that moves drags the window and plays
# nothing. The window is left where it was.
read -r px py _ _ <<<"$(geometry "$window")"
# A start within a second of the same player's last one is taken for a double click's second.
past_double_click() { [ ! -e "$folder/gdivx.sh.out" ] || changed_ms_ago "$folder/gdivx.sh.out" 1100; }
wait_until 3 past_double_click
rm -f "$folder/gdivx.sh.out"
click_at $((px + 44)) $((py + 466))
check "a click on the ▶ starts the first enabled player" wait_until 5 test -e "$folder/gdivx.sh.out"
check "... with the list file, as PowerDVD's button does" \
    test "$(sed -n 3p "$folder/gdivx.sh.out")" = "$work/runtime/Divx.m3u"
wait_until 3 past_double_click
rm -f "$folder/gdivx.sh.out"
play_drag() { # play_drag <dx> <dy>: presses on the ▶ where the window is, moves by dx, dy, releases
    local x y
    read -r x y _ _ <<<"$(geometry "$window")"
    xdotool mousemove $((x + 44)) $((y + 466)) mousedown 1 \
        mousemove $((x + 44 + $1 / 4)) $((y + 466 + $2 / 4)) mousemove $((x + 44 + $1)) $((y + 466 + $2)) \
        mouseup 1
}
play_drag 60 -30
check "a press on the ▶ that moves drags the window" wait_until 3 at "$window" $((px + 60)) $((py - 30))
play_drag -60 30
check "... back again" wait_until 3 at "$window" "$px" "$py"
check "... and plays nothing" not_within 1 test -e "$folder/gdivx.sh.out"

# --- The editor asks before saving settings that will not work ------------------------------
# A movie that is not there: "儲存" asks first (the question is kept as a picture), Escape answers
# "返回", which writes nothing and leaves the editor open as it was.
click_at $((px + 454)) $((py + 366))
editor=$(window_named "INI 編輯器")
check "the editor opens again" test -n "$editor"
read -r ex ey _ _ <<<"$(geometry "$editor")"
check "... and paints" wait_until 5 editor_shows "$work/editor-again.png"
check "... and takes the keyboard" wait_until 5 has_keyboard "$editor"
xdotool mousemove $((ex + 200)) $((ey + 185)) click --repeat 3 1
xdotool type --delay 20 "none.avi"
cp "$folder/Launcher.ini" "$work/before-question.ini"
click_at $((ex + 176 + 64)) $((ey + 511 + 12))
question=$(window_named '^Launcher$')
check "saving a movie that is not there asks first" test -n "$question"
if [ -n "$question" ]; then
    wait_until 5 still "$question"
    screenshot "$work/question.png"
    convert "$work/question.png" -crop 1024x768+0+0 +repage "$artefacts/e2e-question.png"
fi
xdotool key Escape
check "... Escape goes back" wait_until 5 hidden "$question"
check "... going back writes nothing" cmp -s "$folder/Launcher.ini" "$work/before-question.ini"
check "... and leaves the editor open" test -n "$(window_named "INI 編輯器" 10)"
click_at $((ex + 312 + 64)) $((ey + 511 + 12)) # 放棄
check "... which 放棄 closes" wait_until 5 no_window_named "INI 編輯器"

# Closing.
click_at $((300 + 560)) $((180 + 24))
wait_for_exit "$launcher_pid"
check "the close button ends the program with code 0 (ended: $status)" test "$status" = "0"

# What the launcher wrote: its settings and its list file, nothing in the home folder or elsewhere.
in_home=$(find "$work/home" -mindepth 1 | head -n 3)
check "nothing was written in the home folder${in_home:+ (found: $in_home)}" test -z "$in_home"
# Every file the launcher (not the players it started) created, changed or removed.
written_outside() {
    local pid
    pid=$(awk 'NR == 1 { print $1 }' "$work/files.trace")
    grep -E "^$pid +(openat\(.*O_(WRONLY|RDWR|CREAT)|mkdir|rename|unlink|symlink|link|creat|truncate)" \
        "$work/files.trace" | grep -oE '"[^"]*"' | tr -d '"' |
        grep -vE "^($folder|$work/runtime)(/|$)|^/dev/|^/proc/" | sort -u
}
outside=$(written_outside)
check "it wrote nowhere but its folder and its runtime folder${outside:+ (wrote: $outside)}" test -z "$outside"
check "the texts are drawn with the font file of the program folder" \
    grep -q "open.*\"$folder/wqy-microhei.ttc\"" "$work/files.trace"
check "... and no other copy of that font is opened" \
    bash -c "! grep -v '\"$folder/' '$work/files.trace' | grep -q 'open.*wqy-microhei.ttc\"'"
check "in the runtime folder only the list file ($(ls -A "$work/runtime" | tr '\n' ' '))" test "$(ls -A "$work/runtime")" = "Divx.m3u"

# The demo medium as a publisher first sees it, for the README's pictures.
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
mkdir -p "$work/demo"
cp -r "$demo/." "$work/demo/"
cp "$launcher_exe" "$work/demo/Launcher"
cp "$(dirname "$launcher_exe")/wqy-microhei.ttc" "$work/demo/"
start_launcher "$work/demo"
# The demo's cover fills its square (301 x 319 at 19, 54) pixel for pixel.
check "the demo's cover shows" wait_until 5 shows "$work/demo.png" \
    $((200 + 19 + 150)) $((130 + 54 + 160)) "$(pixel "$demo/cover.jpg" 150 160)"
convert "$work/demo.png" -crop 582x496+200+130 +repage "$artefacts/demo-launcher.png"
click_at $((200 + 454)) $((130 + 366))
demo_editor=$(window_named "INI 編輯器")
demo_editor_shot() {
    [ -n "$demo_editor" ] && wait_until 5 editor_shows "$work/demo-editor.png" &&
        convert "$work/demo-editor.png" -crop 445x547+365+109 +repage "$artefacts/demo-editor.png"
}
check "the demo's pictures are taken" demo_editor_shot

# --- The demo's movie ---------------------------------------------------------------------
# The demo leaves its players to the system: its buttons open the movie it ships with the desktop's
# player for it, here one that records what it was asked to open.
click_at $((365 + 312 + 64)) $((109 + 511 + 12)) # 放棄: the editor closes
check "the demo's editor closes" wait_until 5 no_window_named "INI 編輯器"
mkdir -p "$work/home/.local/share/applications" "$work/home/.config"
printf '%s\n' "$recorder" > "$work/desktop-player.sh"
chmod +x "$work/desktop-player.sh"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=video/x-msvideo;\n' \
    "$work/desktop-player.sh" > "$work/home/.local/share/applications/recorder.desktop"
printf '[Default Applications]\nvideo/x-msvideo=recorder.desktop\n' > "$work/home/.config/mimeapps.list"
click_at $((200 + 454)) $((130 + 128))
check "the demo ships a movie" test -s "$work/demo/movie.avi"
check "the demo's Global DivX button opens it with the desktop's player" \
    wait_until 10 test -e "$work/desktop-player.sh.out"
check "... which is given the movie" \
    test "$(sed -n 3p "$work/desktop-player.sh.out" 2>/dev/null)" = "$work/demo/movie.avi"
kill "$launcher_pid" 2>/dev/null
wait "$launcher_pid" 2>/dev/null

# --- With a window manager ---------------------------------------------------------------
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
check "openbox takes the display" wait_until 10 window_manager_runs
start_launcher
check "openbox manages the launcher window" wait_until 5 managed "$window"
read -r wx wy _ _ <<<"$(geometry "$window")"
# follows <window> <x> <y> <pointer x> <pointer y>: the window is at x, y; until it is, the
# pointer is nudged to its place again (the window manager takes the move a moment after the
# press, and a motion before that is not its).
follows() {
    at "$1" "$2" "$3" && return 0
    xdotool mousemove $(($4 + 1)) "$5" mousemove "$4" "$5"
    return 1
}
xdotool mousemove $((wx + 300)) $((wy + 20)) mousedown 1
wait_until 5 follows "$window" $((wx + 30)) $((wy + 20)) $((wx + 330)) $((wy + 40))
xdotool mousemove $((wx + 380)) $((wy + 70))
wait_until 5 at "$window" $((wx + 80)) $((wy + 50))
xdotool mouseup 1
read -r nx ny _ _ <<<"$(geometry "$window")"
check "dragging with a window manager moves the window ($wx,$wy -> $nx,$ny)" \
    test "$((nx - wx)) $((ny - wy))" = "80 50"
xdotool mousemove $((wx + 200)) $((wy + 300))
check "... and the window stays when the button is up" not_within 1 moved_from "$window" "$nx" "$ny"
# A click that ends before the window manager takes the move (a touchpad's tap): the move the
# launcher asked for must end with it, or the window follows the pointer with no button held.
xdotool mousemove $((nx + 300)) $((ny + 20)) mousedown 1 mouseup 1
check "a click on the skin leaves the window where it was, with a window manager" \
    not_within 1.5 pointer_drags "$window" "$nx" "$ny"

# --- The ▶ with a window manager -------------------------------------------------------
# Its drag is handed to the window manager once the pointer has moved, so the window follows the
# pointer from there on.
rm -f "$folder"/*.sh.out
# The press becomes a move where the pointer has gone past the drag distance (nx + 64, ny + 476);
# from there the window follows the pointer.
xdotool mousemove $((nx + 44)) $((ny + 466)) mousedown 1 mousemove $((nx + 64)) $((ny + 476))
check "a press on the ▶ that moves drags the window with a window manager" \
    wait_until 5 follows "$window" $((nx + 40)) $((ny + 20)) $((nx + 104)) $((ny + 496))
xdotool mouseup 1
played() { compgen -G "$folder/*.sh.out" >/dev/null; }
check "... and plays nothing" not_within 1 played
kill "$launcher_pid" 2>/dev/null

# --- A netbook's 1024 x 600 screen, without a window manager -------------------------------
# Neither window fits at its designed place: each moves up until its bottom (the ▶ bar, the
# editor's buttons) shows.
big_display=$DISPLAY
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp -noreset 3>"$work/small-display" >/dev/null 2>&1 &
pids+=($!)
wait_until 10 test -s "$work/small-display"
export DISPLAY=":$(head -n 1 "$work/small-display")"
wait_until 5 xdpyinfo_answers
start_launcher
check "on a 1024 x 600 screen the window shows whole, moved up from 200, 130" \
    wait_until 5 at "$window" 200 104
# shows <x> <y>: the screen shows a window there, not the (black) root.
shows() {
    import -window root "$work/small.png" 2>/dev/null
    ! near "$(pixel "$work/small.png" "$1" "$2")" "0,0,0" 10
}
check "... with the ▶ of its bottom bar on the screen" wait_until 5 shows $((200 + 44)) $((104 + 466))
click_at $((200 + 454)) $((104 + 366))
editor=$(window_named "INI 編輯器")
check "... and so does the editor, moved up from 365, 109" wait_until 5 at "$editor" 365 53
check "... with its save and discard buttons on the screen" \
    wait_until 5 shows $((365 + 176 + 64)) $((53 + 511 + 12))
check "... the discard button too" shows $((365 + 312 + 64)) $((53 + 511 + 12))
kill "$launcher_pid" 2>/dev/null
export DISPLAY=$big_display

finish
