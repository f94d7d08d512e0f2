#!/usr/bin/env bash
# The real Windows launcher (Launcher.exe) under Wine on a virtual X display, driven through the X
# server with xdotool and read through its screenshots, its files and, for the texts of message
# boxes and the editor's controls, a helper run in the same Wine prefix.
#
#   launcher_wine.sh <Launcher.exe> <folder of window_text.exe and record_start.exe> <artefacts>
#
# The prefix is a copy of $LAUNCHER_WINE_TEMPLATE where that names one (see tests/wine), else made
# here by wineboot; either way it is this test's own, as are its display and its processes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/../wine/wine-env.sh"

launcher_exe=$1
helpers=$2
mkdir -p "$3"
artefacts=$(cd "$3" && pwd)

scratch_space
trap 'wine_end; end_scratch_space' EXIT
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }
# A white root: whatever the window's shape leaves out shows white, never the skin's green.
start_virtual_display -wr

winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_run() { "$wine_loader" "$@" 2>/dev/null; }
messages() { wine_run "$helpers/window_text.exe" messages; }
controls() { wine_run "$helpers/window_text.exe" controls TForm2; }
focused() { wine_run "$helpers/window_text.exe" focus "$1"; }
screenshot() { import -window root "$1" 2>/dev/null; }
wait_for() { wait_until 10 test -e "$1"; }
# message_shown: a message box is on the screen; its first line is then in $shown.
message_shown() {
    shown=$(messages | head -n 1)
    [ -n "$shown" ]
}
no_message() { [ -z "$(messages)" ]; }
# wait_for_message: the text of the first message box, once one is shown (up to 10 s).
wait_for_message() {
    shown=""
    wait_until --every 0.2 10 message_shown
    printf '%s' "$shown"
}
# close_message: presses the message box's OK and waits until it has gone.
close_message() {
    xdotool key Return
    wait_until 5 no_message
}
geometry() { # geometry <window>: "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
not() { ! "$@"; }
# window_at <x> <y>: the launcher's window has its top left corner there.
window_at() {
    local x y _
    read -r x y _ _ <<<"$(geometry "$window")"
    [ "$x $y" = "$1 $2" ]
}
# started_more_than <program file> <n>: that recording program has been started more than n times.
started_more_than() { [ "$(cat "$1.starts" 2>/dev/null | wc -l)" -gt "$2" ]; }
# input_settles: a pause between two steps of a drag. Wine takes a press or a move into the
# system's move loop with no sign outside it that a test could wait for, so the steps are paced.
input_settles() { sleep 0.3; }
# guard_passes: the launcher starts a player at most once a second; this lets that second pass.
guard_passes() { sleep 1.1; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# press <x> <y> <file>: clicks there once and waits up to 5 s for <file> to appear. Wine without a
# window manager spends the first click after a window it had given the X focus has gone on
# taking the focus back, so the launcher's window is given the focus first: a click that is lost
# all the same fails the check that waits for its file, rather than being clicked again.
press() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_at "$1" "$2"
    wait_until 5 test -e "$3"
}
# fonts_mapped: the font files of the program folder that the launcher has mapped, by name.
fonts_mapped() {
    grep -o "$folder/[^/]*\.ttc\$" "/proc/$launcher_pid/maps" 2>/dev/null | sed 's|.*/||' | sort -u |
        tr '\n' ' '
}
# window_frames <file> <count>: the md5 of the window's pixels, <count> times 0.2 s apart (a
# sampling period, so that the frames cover the title's ticks).
window_frames() {
    local _
    read -r wx wy _ _ <<<"$(geometry "$window")"
    for _ in $(seq "$2"); do
        import -window root -crop "582x496+$wx+$wy" +repage -depth 8 rgb:- 2>/dev/null | md5sum
        sleep 0.2
    done >"$1"
}
# title_frames <file> <count>: the same for the title and its shadow alone, cut out of the strip
# wherever they stand in it, <count> times 0.2 s apart.
title_frames() {
    local _
    read -r wx wy _ _ <<<"$(geometry "$window")"
    for _ in $(seq "$2"); do
        import -window root -crop "393x38+$((wx + 127))+$((wy + 426))" +repage -depth 8 rgb:- \
            2>/dev/null | convert -size 393x38 -depth 8 rgb:- -trim +repage rgb:- 2>/dev/null | md5sum
        sleep 0.2
    done >"$1"
}
# same_pixels <frames> <frames>: a frame of one is a frame of the other (the title scrolls, so
# frames of two runs are compared where the title stands at the same place).
same_pixels() { [ -n "$(sort -u "$1" | comm -12 - <(sort -u "$2"))" ]; }
# cut_columns <rgb file of 393 x 38> <first column> <count>: those columns of every row.
cut_columns() {
    convert -size 393x38 -depth 8 "rgb:$1" -crop "$3x38+$2+0" +repage rgb:- 2>/dev/null
}

# --- The program folder: the launcher, its font, settings, a cover, a movie and recording players
folder=$work/disc
mkdir -p "$folder/System_Pack" "$work/apps"
cp "$launcher_exe" "$folder/Launcher.exe"
cp "$(wine_font_file)" "$folder/wqy-microhei.ttc"
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$folder/cover.jpg"
printf 'not really a movie' >"$folder/My Movie.avi"
for player in powerdvd gdivx wmp; do cp "$helpers/record_start.exe" "$folder/$player.exe"; done
cp "$helpers/record_start.exe" "$folder/System_Pack/systempack.exe"
# The system's own player for .avi files, where a player path is empty or names a Linux program.
cp "$helpers/record_start.exe" "$work/apps/default.exe"
wine_run reg add 'HKCR\.avi' /ve /d launchertest.movie /f >/dev/null
wine_run reg add 'HKCR\launchertest.movie\shell\open\command' /ve \
    /d "\"$(winpath "$work/apps/default.exe")\" \"%1\"" /f >/dev/null

ini=$'[Frame]\r\nFrameName=Wine 測試片名\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=.\\powerdvd.exe\r\nGDivX=1\r\nGDivX_Path=.\\gdivx.exe\r\nWMP=1\r\nWMP_Path=.\\wmp.exe\r\n'
printf '%s' "$ini" >"$folder/Launcher.ini"

runs=0
start_launcher() {
    runs=$((runs + 1))
    (cd "$work" && exec "$wine_loader" "$folder/Launcher.exe" >"$artefacts/wine-launcher-$runs.log" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
    window=""
    wait_until 20 launcher_window
    # The settings are read once the window is made: it is then named after the movie (every
    # settings file here has a title). Only then can the pixels be its own, not those of the
    # launcher before it, whose window may still be on the screen for a moment.
    wait_until 10 named_after_movie
    wait_until --every 0.1 20 cover_painted
}
launcher_window() {
    window=$(xdotool search --all --pid "$launcher_pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}
named_after_movie() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "Corvale DivX Launcher" ]; }
# cover_painted: the window's first paint is on the screen (the cover's red in its square).
cover_painted() {
    screenshot "$work/start.png"
    read -r wx wy _ _ <<<"$(geometry "$window")"
    near "$(pixel "$work/start.png" $((wx + 100)) $((wy + 150)))" "220,40,40" 40
}
window_gone() { ! xdotool getwindowname "$window" >/dev/null 2>&1; }
# stop_launcher: the close button; a second click where Wine swallowed the first one (see
# open_editor).
stop_launcher() {
    read -r wx wy _ _ <<<"$(geometry "$window")"
    for _ in 1 2; do
        click_at $((wx + 560)) $((wy + 24))
        wait_for_exit "$launcher_pid"
        [ "$status" != timeout ] && break
    done
    # Its window has left the screen before the next launcher is looked at.
    wait_until 5 window_gone
}

# --- The window: its shape, its pictures, its title -------------------------------------------
start_launcher
check "the launcher window opens" test -n "$window"
read -r wx wy ww wh <<<"$(geometry "$window")"
check "the window is 582 x 496 at (200, 130)" test "$wx $wy $ww $wh" = "200 130 582 496"
screenshot "$work/first.png"
cp "$work/first.png" "$artefacts/wine-launcher.png"
check "no pixel of the skin's green is on the screen" \
    test "$(convert "$work/first.png" -fill black +opaque 'rgb(0,255,0)' -format '%[fx:int(mean*w*h/0.6667+0.5)]' info:)" = 0
check "the green bottom-left corner is a hole" near "$(pixel "$work/first.png" $((wx + 1)) $((wy + 494)))" "255,255,255" 0
check "the green bottom-right corner is a hole" near "$(pixel "$work/first.png" $((wx + 578)) $((wy + 494)))" "255,255,255" 0
check "the two columns right of the skin are outside the window" \
    near "$(pixel "$work/first.png" $((wx + 581)) $((wy + 200)))" "255,255,255" 0
check "the cover fills its square" near "$(pixel "$work/first.png" $((wx + 30)) $((wy + 60)))" "220,40,40" 30
check "the window is named after the movie" \
    test "$(xdotool getwindowname "$window")" = "Wine 測試片名 - Corvale DivX Launcher"

# The marquee: once a second the title and its shadow jump 40 pixels to the left. Each new frame
# of the strip, shifted back by 40 pixels, is the frame before it (but where the title wraps).
strip="393x38+$((wx + 127))+$((wy + 426))"
frames=0 shifted=0 last=""
started=$(date +%s%N)
for i in $(seq 12); do
    import -window root -crop "$strip" +repage -depth 8 "rgb:$work/strip-$i.rgb" 2>/dev/null
    sum=$(md5sum <"$work/strip-$i.rgb")
    if [ "$sum" != "$last" ]; then
        if [ -n "$last" ]; then
            frames=$((frames + 1))
            # Rows of 393 pixels of 3 bytes: the old frame from x = 40, the new one from x = 0.
            if cmp -s <(cut_columns "$work/strip-$previous.rgb" 40 353) <(cut_columns "$work/strip-$i.rgb" 0 353); then
                shifted=$((shifted + 1))
            fi
        fi
        last=$sum previous=$i
    fi
    sleep 0.25 # the sampling period: four frames a tick
done
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "marquee: $frames ticks in $elapsed_ms ms, $shifted of them 40 pixels to the left"
check "the title ticks once a second" \
    test "$frames" -ge $(((elapsed_ms - 1500) / 1000)) -a "$frames" -le $(((elapsed_ms + 1000) / 1000)) -a "$frames" -ge 3
check "each tick but a wrap moves the title 40 pixels to the left" test "$shifted" -ge $((frames - 1))

# Dragging the skin moves the window with the mouse; a quick click moves nothing.
xdotool mousemove $((wx + 250)) $((wy + 20)) mousedown 1
input_settles
xdotool mousemove $((wx + 270)) $((wy + 40))
wait_until 5 window_at $((wx + 20)) $((wy + 20))
xdotool mousemove $((wx + 300)) $((wy + 70))
wait_until 5 window_at $((wx + 50)) $((wy + 50))
xdotool mouseup 1
check "dragging the skin moves the window by the mouse's way" \
    not_within 0.5 not window_at $((wx + 50)) $((wy + 50))
wx=$((wx + 50)) wy=$((wy + 50))
click_at $((wx + 250)) $((wy + 20))
input_settles
xdotool mousemove $((wx + 400)) $((wy + 300))
check "a click that ends before a move leaves the window where it is" \
    not_within 0.5 not window_at "$wx" "$wy"
xdotool mousemove $((wx + 100)) $((wy + 150)) mousedown 1 mousemove $((wx + 150)) $((wy + 200))
check "dragging on the cover does not move the window" not_within 0.3 not window_at "$wx" "$wy"
xdotool mouseup 1

# --- Each button starts its program ---------------------------------------------------------
record() { cat "$1.out" 2>/dev/null; }
folder_win=$(winpath "$folder")
press $((wx + 367 + 87)) $((wy + 68 + 12)) "$folder/powerdvd.exe.out"
list_file=$(head -n 1 "$folder/powerdvd.exe.out" 2>/dev/null)
check "PowerDVD gets the list file in the user's temporary folder" \
    bash -c "[[ '$list_file' == *'\\Temp\\Divx.m3u' ]]"
list_unix=$(wine_run winepath -u "$list_file" | tr -d '\r')
check "the list holds the movie's full path, one line, no line end" \
    test "$(cat "$list_unix" 2>/dev/null)" = "$folder_win\\My Movie.avi"
check "PowerDVD runs in the program folder" test "$(sed -n 2p "$folder/powerdvd.exe.out")" = "$folder_win"

press $((wx + 367 + 87)) $((wy + 116 + 12)) "$folder/gdivx.exe.out"
check "Global DivX Player gets the movie path exactly as stored" \
    test "$(head -n 1 "$folder/gdivx.exe.out")" = "My Movie.avi"
check "... as one argument, as its own CommandLineToArgvW splits its command line" \
    test "$(sed -n 3p "$folder/gdivx.exe.out")" = 1
press $((wx + 367 + 87)) $((wy + 164 + 12)) "$folder/wmp.exe.out"
check "Windows Media Player gets the movie path exactly as stored" \
    test "$(head -n 1 "$folder/wmp.exe.out")" = "My Movie.avi"
press $((wx + 367 + 87)) $((wy + 302 + 12)) "$folder/System_Pack/systempack.exe.out"
check "the system pack's setup starts with no parameters, in its own folder" \
    test "$(record "$folder/System_Pack/systempack.exe" | sed -n 1,3p)" = $'\n'"$folder_win\\System_Pack"$'\n0'

# A double click starts one player, not two.
rm -f "$folder/gdivx.exe.starts" "$folder/gdivx.exe.out"
guard_passes
xdotool mousemove $((wx + 367 + 87)) $((wy + 116 + 12)) click --repeat 2 --delay 80 1
wait_for "$folder/gdivx.exe.out"
check "a double click on a button starts its player once" \
    not_within 1.5 started_more_than "$folder/gdivx.exe" 1
check "nothing went wrong on the way (no message box)" test -z "$(messages)"

# The ▶ of the bottom bar plays with the first enabled player, as that player's button does, and
# shares its guard against double clicks; a press on it that moves drags the window.
read -r wx wy _ _ <<<"$(geometry "$window")"
wine_run "$helpers/window_text.exe" controls TForm1 >"$work/main-controls"
check "the ▶ is a button named 播放, after the player buttons" \
    test "$(sed -n 4p "$work/main-controls" | cut -d'|' -f1-3)" = "Button|播放|1"
rm -f "$folder/powerdvd.exe.out" "$folder/powerdvd.exe.starts"
play_x=$((wx + 24 + 20)) play_y=$((wy + 446 + 20))
press "$play_x" "$play_y" "$folder/powerdvd.exe.out"
check "the ▶ starts the first enabled player, PowerDVD, with the list file" \
    bash -c "[[ '$(head -n 1 "$folder/powerdvd.exe.out" 2>/dev/null)' == *'\\Temp\\Divx.m3u' ]]"
click_at $((wx + 367 + 87)) $((wy + 68 + 12))
check "PowerDVD's button right after the ▶ starts nothing more" \
    not_within 1.5 started_more_than "$folder/powerdvd.exe" 1
xdotool mousemove "$play_x" "$play_y" mousedown 1
input_settles
xdotool mousemove $((play_x + 20)) $((play_y - 20))
input_settles
xdotool mousemove $((play_x + 50)) $((play_y - 50))
wait_until 5 window_at $((wx + 50)) $((wy - 50))
xdotool mouseup 1
check "a press on the ▶ that moves drags the window by the mouse's way" \
    not_within 0.5 not window_at $((wx + 50)) $((wy - 50))
check "... and starts no player" not_within 0.5 started_more_than "$folder/powerdvd.exe" 1
check "the ▶ shows no message on the way" test -z "$(messages)"
stop_launcher
check "the close button ends the program" test "$status" = 0

printf '%s' "${ini/PowerDVD=1/PowerDVD=0}" >"$folder/Launcher.ini"
start_launcher
read -r wx wy _ _ <<<"$(geometry "$window")"
rm -f "$folder/gdivx.exe.out"
press $((wx + 24 + 20)) $((wy + 446 + 20)) "$folder/gdivx.exe.out"
check "with PowerDVD off, the ▶ starts Global DivX Player with the movie path" \
    test "$(head -n 1 "$folder/gdivx.exe.out" 2>/dev/null)" = "My Movie.avi"
stop_launcher

# --- Each failure's message -----------------------------------------------------------------
# failure <what> <ini> <button's top> <the message's first sentence>
failure() {
    printf '%s' "$2" >"$folder/Launcher.ini"
    start_launcher
    read -r wx wy _ _ <<<"$(geometry "$window")"
    local text
    for _ in 1 2; do
        click_at $((wx + 367 + 87)) $((wy + $3 + 12))
        text=$(wait_for_message)
        [ -n "$text" ] && break
    done
    echo "message: $text"
    check "$1" bash -c '[[ "$1" == "Launcher|$2"* ]]' _ "$text" "$4"
    close_message
    stop_launcher
}
with_players() { # with_players <PowerDVD_Path> <GDivX_Path> <WMP_Path> [movie]
    printf '[Frame]\r\nFrameName=Wine\r\nMoviePath=%s\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=%s\r\nGDivX=1\r\nGDivX_Path=%s\r\nWMP=1\r\nWMP_Path=%s\r\n' \
        "${4:-My Movie.avi}" "$1" "$2" "$3"
}
failure "a missing player: the file was not found" "$(with_players missing.exe gdivx.exe wmp.exe)" 68 \
    "The specified file was not found."
failure "a missing movie is refused before any player starts" \
    "$(with_players powerdvd.exe gdivx.exe wmp.exe 'No Such Movie.avi')" 116 "The specified file was not found."
cp "$folder/cover.jpg" "$folder/notes.zzq"
failure "a player with no application for its type" "$(with_players powerdvd.exe '.\notes.zzq' wmp.exe)" 116 \
    "There is no application associated with the given filename extension."
mv "$folder/System_Pack/systempack.exe" "$work/systempack.exe"
failure "the system pack's setup missing" "$(with_players powerdvd.exe gdivx.exe wmp.exe)" 302 \
    "The specified file was not found."
mv "$work/systempack.exe" "$folder/System_Pack/systempack.exe"

# --- No player of this system: the movie opens with the system's own player -------------------
printf '%s' "$(with_players powerdvd.exe '' /usr/bin/vlc)" >"$folder/Launcher.ini"
start_launcher
read -r wx wy _ _ <<<"$(geometry "$window")"
press $((wx + 367 + 87)) $((wy + 116 + 12)) "$work/apps/default.exe.out"
check "an empty player path opens the movie with the program its type is associated with" \
    test "$(head -n 1 "$work/apps/default.exe.out" 2>/dev/null)" = "$folder_win\\My Movie.avi"
rm -f "$work/apps/default.exe.out"
guard_passes
press $((wx + 367 + 87)) $((wy + 164 + 12)) "$work/apps/default.exe.out"
check "a Linux player path opens the movie with the program its type is associated with" \
    test "$(head -n 1 "$work/apps/default.exe.out" 2>/dev/null)" = "$folder_win\\My Movie.avi"
check "no message box when the system's own player starts" test -z "$(messages)"
stop_launcher

# --- A bare player name is a program of the system, never one beside Launcher.exe -------------
cp "$helpers/record_start.exe" "$folder/notepad.exe"
printf '%s' "$(with_players powerdvd.exe notepad wmp.exe)" >"$folder/Launcher.ini"
start_launcher
read -r wx wy _ _ <<<"$(geometry "$window")"
notepad_started() { xdotool search --name 'Notepad' >/dev/null 2>&1; }
click_at $((wx + 367 + 87)) $((wy + 116 + 12))
wait_until 10 notepad_started || { click_at $((wx + 367 + 87)) $((wy + 116 + 12)); wait_until 10 notepad_started; }
check "a bare player name starts the system's program (notepad)" notepad_started
check "... not the notepad.exe beside Launcher.exe" not_within 2 test -e "$folder/notepad.exe.starts"
wine_run taskkill /f /im notepad.exe >/dev/null
check "... and shows no message" test -z "$(messages)"
stop_launcher
rm -f "$folder/notepad.exe"

# --- The editor -----------------------------------------------------------------------------
# open_editor [again]: clicks the editor button, or, once an editor has closed, presses Space on
# it: the focus goes back to it when the editor closes. (Wine without a window manager swallows the
# first click after a window it had given the X focus has gone, as that leaves the X focus nowhere;
# so where no editor shows, the click is given once more.)
open_editor() {
    local tries
    for tries in 1 2; do
        if [ "${1:-}" = again ]; then
            xdotool key space
        else
            read -r wx wy _ _ <<<"$(geometry "$window")"
            click_at $((wx + 367 + 87)) $((wy + 354 + 12))
        fi
        wait_until --every 0.2 5 editor_listed && break
    done
    # Keys go to the editor once it has the focus, which starts in the cover's box.
    wait_until --every 0.2 10 focus_in_cover_box
}
editor_listed() { controls >"$work/controls" && [ -s "$work/controls" ]; }
focus_in_cover_box() { [[ "$(focused TForm2)" == "Edit|"*cover.jpg ]]; }
editor_open() { controls >/dev/null; }
# editor_closes: the editor has gone (up to 5 s).
editor_closes() { wait_until 5 not editor_open; }
movie_box_holds() { controls >"$work/controls" && [ "$(field 19)" = "$1" ]; }
# focus_on <class|text>: presses Tab until that control of the editor has the focus.
focus_on() {
    for _ in $(seq 20); do
        [ "$(focused TForm2)" = "$1" ] && return 0
        xdotool key Tab
    done
    return 1
}
# field <n>: the text of the editor's n-th control, in tab order (labels included).
field() { sed -n "${1}p" "$work/controls" | cut -d'|' -f2; }

printf '%s' "$ini" >"$folder/Launcher.ini"
cp "$folder/Launcher.ini" "$work/before.ini"
start_launcher
check "the editor opens" open_editor
cp "$work/controls" "$artefacts/wine-editor-controls.txt"
check "the editor shows the cover as stored, relative to the medium" test "$(field 2)" = "cover.jpg"
check "the editor shows the title" test "$(field 5)" = "Wine 測試片名"
check "the editor shows the movie path as stored" test "$(field 19)" = "My Movie.avi"
check "the editor shows the players' paths and flags" \
    test "$(sed -n '7p;12p;9p;16p' "$work/controls" | cut -d'|' -f2,4 | tr '\n' ' ')" = \
    "Cyberlink Power DVD Player|1 Windows Media Player|1 .\\powerdvd.exe|0 .\\wmp.exe|0 "
check "the focus starts in the cover's box" test "$(focused TForm2)" = "Edit|cover.jpg"
screenshot "$artefacts/wine-editor.png"

# The cover's browse button: Windows' file dialog, titled for the cover, starting in the program
# folder; the name confirmed goes into the box as it will be stored (relative to the medium),
# whether or not it exists.
xdotool key Tab space
dialog=$(wait_for_message)
check "the cover's browse button opens the file dialog titled for the cover" \
    bash -c '[[ "$1" == "選擇封套圖片|"* ]]' _ "$dialog"
xdotool type --delay 40 "other.jpg"
xdotool key Return
wait_until 10 no_message
controls >"$work/controls"
check "the file picked goes into the cover's box relative to the medium" test "$(field 2)" = "other.jpg"

# A player typed by its bare name is a command: it is kept as typed, and the editor says where
# this computer finds it.
focus_on "Edit|.\\powerdvd.exe" && xdotool key Tab space
dialog=$(wait_for_message)
check "PowerDVD's browse button opens the file dialog titled for it" \
    bash -c '[[ "$1" == "選擇 Cyberlink Power DVD Player 程式|"* ]]' _ "$dialog"
xdotool type --delay 40 "notepad"
xdotool key Return
note=""
note_shown() {
    note=$(messages)
    [[ "$note" == "Launcher|"* ]]
}
wait_until --every 0.2 10 note_shown
echo "message: $note"
check "a player picked by its bare name gets the note that it is a command found on this computer" \
    bash -c '[[ "$1" == "Launcher|「notepad」是一個指令："*"這台電腦上找到的是："*[Nn]otepad.exe* ]]' _ "$note"
close_message
controls >"$work/controls"
check "the bare name goes into the player's box as typed" test "$(field 12)" = "notepad"

# Escape and Enter in a box neither save nor discard; the discard button closes without writing.
focus_on "Edit|Wine 測試片名"
xdotool key End shift+Home
xdotool type --delay 40 "Discarded"
xdotool key Escape Return
check "Escape and Enter in a box leave the editor open" not_within 0.5 not editor_open
# From the title's box to the discard button: the three check boxes, the save button, discard.
xdotool key Tab Tab Tab Tab Tab space
check "the discard button closes the editor" editor_closes
check "discarding leaves the file as it was" cmp -s "$work/before.ini" "$folder/Launcher.ini"
check "discarding leaves the launcher's title" \
    test "$(xdotool getwindowname "$window")" = "Wine 測試片名 - Corvale DivX Launcher"

# A save writes the file byte for byte as the other launcher would, and updates the window.
check "the focus goes back to the editor button, which opens it again" open_editor again
xdotool key Tab Tab
xdotool key End shift+Home
xdotool type --delay 40 "Saved title"
xdotool key Tab Tab Tab space Tab Return
editor_closes
expected=$'[Frame]\r\nFrameName=Saved title\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=.\\powerdvd.exe\r\nGDivX=1\r\nGDivX_Path=.\\gdivx.exe\r\nWMP=0\r\nWMP_Path=.\\wmp.exe\r\n'
cp "$folder/Launcher.ini" "$artefacts/wine-saved.ini"
check "saving writes the nine keys byte for byte" cmp -s <(printf '%s' "$expected") "$folder/Launcher.ini"
check "saving shows the new title at once" \
    test "$(xdotool getwindowname "$window")" = "Saved title - Corvale DivX Launcher"
screenshot "$work/saved.png"
read -r wx wy _ _ <<<"$(geometry "$window")"
check "saving greys out an unchecked player at once" \
    not near "$(pixel "$work/saved.png" $((wx + 367 + 30)) $((wy + 164 + 12)))" \
    "$(pixel "$work/saved.png" $((wx + 367 + 30)) $((wy + 116 + 12)))" 60

# A settings file that may not be written: the save is refused in the system's words, the file
# stays as it was and the editor stays open.
cp "$folder/Launcher.ini" "$work/before.ini"
chmod 444 "$folder/Launcher.ini"
open_editor again
xdotool key Tab Tab
xdotool type --delay 40 " changed"
xdotool key Tab Tab Tab Tab Return
text=$(wait_for_message)
echo "message: $text"
check "a read-only settings file: the save is refused with its path" \
    bash -c '[[ "$1" == "Launcher|Unable to write to $2"* ]]' _ "$text" "$folder_win\\Launcher.ini"
close_message
check "the refused save leaves the file as it was" cmp -s "$work/before.ini" "$folder/Launcher.ini"
check "the editor stays open after a refused save" editor_open
focus_on "Button|放棄" && xdotool key space
editor_closes
chmod 644 "$folder/Launcher.ini"

# Settings that will not work on a viewer's computer: the save asks first, with the two answers
# "儲存" (save anyway) and "返回" (back to editing: the default, Escape and the close box).
cp "$folder/Launcher.ini" "$work/before.ini"
open_editor again
focus_on "Edit|My Movie.avi"
xdotool key End shift+Home
xdotool type --delay 40 "Missing.avi"
# ask: presses the save button, which has the focus, and waits for the question.
ask() {
    local text
    for _ in 1 2; do
        xdotool key Return
        text=$(wait_for_message)
        [ -n "$text" ] && break
    done
    messages >"$work/question"
    wine_run "$helpers/window_text.exe" controls '#32770' | grep '^Button' | cut -d'|' -f2 |
        tr '\n' ' ' >"$work/answers"
}
focus_on "Button|儲存"
ask
cp "$work/question" "$artefacts/wine-question.txt"
screenshot "$artefacts/wine-question.png"
check "a save with a missing movie asks first, titled with the application" \
    bash -c '[[ "$(head -n 1 "$1")" == "Launcher|有些設定在觀眾的電腦上可能無法使用：" ]]' _ "$work/question"
check "the question names the movie as typed and where it was looked for" \
    grep -qF "・影片位置：找不到「Missing.avi」（$folder_win\\Missing.avi）。" "$work/question"
check "its two answers are 儲存 and 返回" test "$(cat "$work/answers")" = "儲存 返回 "
# back <key> <what>: answers the question with that key; the file and the editor stay.
back() {
    xdotool key "$1"
    wait_until 5 no_message
    check "$2 goes back: no question left" test -z "$(messages)"
    check "$2 goes back: the file is as it was" cmp -s "$work/before.ini" "$folder/Launcher.ini"
    check "$2 goes back: the editor stays open with the movie as typed" movie_box_holds Missing.avi
}
back Escape "Escape"
focus_on "Button|儲存" && ask
back alt+F4 "the close box (Alt+F4)"
focus_on "Button|儲存" && ask
back Return "Enter, on the default answer,"
focus_on "Button|儲存" && ask
xdotool key Tab space
editor_closes
check "儲存 saves all the same and closes the editor" not editor_open
check "... byte for byte, with the movie as typed" cmp -s \
    <(sed 's/^MoviePath=.*/MoviePath=Missing.avi\r/' "$work/before.ini") "$folder/Launcher.ini"
stop_launcher

# --- Settings in UTF-16 and in code page 950, and a cover cut short -------------------------
{ printf '\xff\xfe'; printf '%s' "$ini" | iconv -f UTF-8 -t UTF-16LE; } >"$folder/Launcher.ini"
start_launcher
check "a UTF-16 settings file gives the Chinese title" \
    test "$(xdotool getwindowname "$window")" = "Wine 測試片名 - Corvale DivX Launcher"
stop_launcher
printf '%s' "$ini" | iconv -f UTF-8 -t BIG5 >"$folder/Launcher.ini"
cp "$folder/Launcher.ini" "$work/big5.ini"
start_launcher
check "a code page 950 settings file gives the Chinese title" \
    test "$(xdotool getwindowname "$window")" = "Wine 測試片名 - Corvale DivX Launcher"
open_editor
focus_on "Button|儲存" && xdotool key Return
editor_closes
check "the save closes the editor" not editor_open
check "saving a code page 950 file unchanged keeps its bytes" cmp -s "$work/big5.ini" "$folder/Launcher.ini"
stop_launcher

# Half of a picture whose top is red and bottom blue: the top shows, nothing is reported.
convert -size 301x160 xc:'rgb(220,40,40)' -size 301x159 xc:'rgb(40,40,220)' -append \
    -interlace none -quality 95 "$work/whole.jpg"
head -c $(($(stat -c %s "$work/whole.jpg") * 2 / 5)) "$work/whole.jpg" >"$folder/cover.jpg"
printf '%s' "$ini" >"$folder/Launcher.ini"
start_launcher
top_shown() {
    screenshot "$work/cut.png"
    read -r wx wy _ _ <<<"$(geometry "$window")"
    near "$(pixel "$work/cut.png" $((wx + 100)) $((wy + 70)))" "220,40,40" 40
}
check "a cover cut short shows its top" wait_until 5 top_shown
cp "$work/cut.png" "$artefacts/wine-cut-cover.png"
check "a cover cut short shows nothing of what is cut off" \
    not near "$(pixel "$work/cut.png" $((wx + 100)) $((wy + 340)))" "40,40,220" 60
check "a cover cut short is shown without a message" test -z "$(messages)"
stop_launcher

# --- The window font: its subset for the first paint, the full font once the editor opens -------
# Where Wine has a font of the same family (the prefix's for the message boxes, this system's
# through fontconfig) it leaves the launcher's own files unused; here only they bring the family.
wine_end
check "the window font is no font of the system any more" wine_hide_system_window_font
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$folder/cover.jpg"
subset=$folder/wqy-microhei-subset.ttc
rm -f "$subset"
printf '%s' "$ini" >"$folder/Launcher.ini"
start_launcher
check "without a subset the full font draws the window" test "$(fonts_mapped)" = "wqy-microhei.ttc "
window_frames "$work/full.frames" 15
cp "$work/start.png" "$artefacts/wine-font-full.png"
open_editor
focus_on "Button|儲存" && xdotool key Return
editor_closes
check "the editor's save writes the subset for the title" test -s "$subset"
stop_launcher

start_launcher
check "with a subset that holds the title, the subset alone draws the window" \
    test "$(fonts_mapped)" = "wqy-microhei-subset.ttc "
window_frames "$work/subset.frames" 15
cp "$work/start.png" "$artefacts/wine-font-subset.png"
check "the window drawn from the subset is pixel for pixel the window drawn from the full font" \
    same_pixels "$work/subset.frames" "$work/full.frames"
open_editor
check "the full font is registered before the editor opens, and draws it" \
    bash -c '[[ "$1" == *"wqy-microhei.ttc "* ]]' _ "$(fonts_mapped)"
# A new title, whose characters the subset lacks: drawn from the full font at once, and the save
# makes the subset hold it.
cp "$subset" "$work/old-subset.ttc"
focus_on "Edit|Wine 測試片名"
xdotool key End shift+Home
xdotool type --delay 60 "龍門客棧"
focus_on "Button|儲存" && xdotool key Return
editor_closes
check "the new title is saved" \
    test "$(xdotool getwindowname "$window")" = "龍門客棧 - Corvale DivX Launcher"
check "the save rewrites the subset for the new title" not cmp -s "$work/old-subset.ttc" "$subset"
# The title goes on scrolling from where the old one stood: long enough to see it whole.
title_frames "$work/edited.frames" 50
stop_launcher
start_launcher
check "a start with the saved title draws from the new subset alone" \
    test "$(fonts_mapped)" = "wqy-microhei-subset.ttc "
title_frames "$work/restarted.frames" 50
check "the title saved in the editor looks as a start with the new subset draws it" \
    same_pixels "$work/edited.frames" "$work/restarted.frames"
stop_launcher
# A title edited by hand, which the subset lacks: the full font draws it.
printf '%s' "${ini/Wine 測試片名/鱷魚 Wine}" >"$folder/Launcher.ini"
start_launcher
check "a title the subset lacks is drawn from the full font" test "$(fonts_mapped)" = "wqy-microhei.ttc "
stop_launcher

# --- At 200 %: the twice-size pictures, the same shape ----------------------------------------
wine_end
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
pids=()
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
wine_run reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
wine_end
start_virtual_display -wr -screen 0 1800x1400x24
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$folder/cover.jpg"
start_launcher
read -r wx wy ww wh <<<"$(geometry "$window")"
check "at 200 % the window is 1164 x 992 at (400, 260)" test "$wx $wy $ww $wh" = "400 260 1164 992"
screenshot "$work/double.png"
cp "$work/double.png" "$artefacts/wine-launcher-200.png"
check "at 200 % no pixel of the skin's green is on the screen" \
    test "$(convert "$work/double.png" -fill black +opaque 'rgb(0,255,0)' -format '%[fx:int(mean*w*h/0.6667+0.5)]' info:)" = 0
check "at 200 % the green corners are holes" \
    near "$(pixel "$work/double.png" $((wx + 2)) $((wy + 988)))" "255,255,255" 0
# The title band of the skin, pixel for pixel the twice-size picture's.
check "at 200 % the skin is the twice-size picture, pixel for pixel" cmp -s \
    <(convert "$work/double.png" -crop "600x60+$((wx + 20))+$((wy + 10))" +repage -depth 8 rgb:-) \
    <(convert "$here/../../assets/skin@2x.bmp" -crop 600x60+20+10 +repage -depth 8 rgb:-)
stop_launcher

finish
