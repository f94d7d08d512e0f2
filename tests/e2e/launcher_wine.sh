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
wine_environment "$work/prefix" "$work/home"
if [ -n "${LAUNCHER_WINE_TEMPLATE:-}" ] && [ -f "$LAUNCHER_WINE_TEMPLATE/system.reg" ]; then
    wine_copy_prefix "$LAUNCHER_WINE_TEMPLATE" "$WINEPREFIX"
else
    wine_make_prefix || { echo "wineboot could not make a Wine prefix"; exit 1; }
fi
# A white root: whatever the window's shape leaves out shows white, never the skin's green.
start_virtual_display -wr

winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_run() { "$wine_loader" "$@" 2>/dev/null; }
messages() { wine_run "$helpers/window_text.exe" messages; }
controls() { wine_run "$helpers/window_text.exe" controls TForm2; }
focused() { wine_run "$helpers/window_text.exe" focus "$1"; }
screenshot() { import -window root "$1" 2>/dev/null; }
wait_for() { for _ in $(seq 200); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
# wait_for_message: the text of the first message box, once one is shown (up to 10 s).
wait_for_message() {
    local text=""
    for _ in $(seq 50); do
        text=$(messages | head -n 1)
        [ -n "$text" ] && break
        sleep 0.2
    done
    printf '%s' "$text"
}
# close_message: presses the message box's OK and waits until it has gone.
close_message() {
    xdotool key Return
    for _ in $(seq 50); do [ -z "$(messages)" ] && return 0; sleep 0.1; done
    return 1
}
geometry() { # geometry <window>: "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
click_at() { xdotool mousemove "$1" "$2" click 1; }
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

ini=$'[Frame]\r\nFrameName=Wine 測試片名\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=powerdvd.exe\r\nGDivX=1\r\nGDivX_Path=gdivx.exe\r\nWMP=1\r\nWMP_Path=wmp.exe\r\n'
printf '%s' "$ini" >"$folder/Launcher.ini"

runs=0
start_launcher() {
    runs=$((runs + 1))
    (cd "$work" && exec "$wine_loader" "$folder/Launcher.exe" >"$artefacts/wine-launcher-$runs.log" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
    window=$(window_named "Corvale DivX Launcher" 400)
    # The window's first paint: the cover's red in its square.
    for _ in $(seq 100); do
        screenshot "$work/start.png"
        read -r wx wy _ _ <<<"$(geometry "$window")"
        near "$(pixel "$work/start.png" $((wx + 100)) $((wy + 150)))" "220,40,40" 40 && break
        sleep 0.1
    done
}
stop_launcher() {
    read -r wx wy _ _ <<<"$(geometry "$window")"
    click_at $((wx + 560)) $((wy + 24))
    wait_for_exit "$launcher_pid"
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
    sleep 0.25
done
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "marquee: $frames ticks in $elapsed_ms ms, $shifted of them 40 pixels to the left"
check "the title ticks once a second" \
    test "$frames" -ge $(((elapsed_ms - 1500) / 1000)) -a "$frames" -le $(((elapsed_ms + 1000) / 1000)) -a "$frames" -ge 3
check "each tick but a wrap moves the title 40 pixels to the left" test "$shifted" -ge $((frames - 1))

# Dragging the skin moves the window with the mouse; a quick click moves nothing.
xdotool mousemove $((wx + 250)) $((wy + 20)) mousedown 1
sleep 0.3
xdotool mousemove $((wx + 270)) $((wy + 40))
sleep 0.2
xdotool mousemove $((wx + 300)) $((wy + 70))
sleep 0.3
xdotool mouseup 1
sleep 0.3
read -r nx ny _ _ <<<"$(geometry "$window")"
check "dragging the skin moves the window by the mouse's way" test "$nx $ny" = "$((wx + 50)) $((wy + 50))"
wx=$nx wy=$ny
click_at $((wx + 250)) $((wy + 20))
sleep 0.3
xdotool mousemove $((wx + 400)) $((wy + 300))
sleep 0.5
read -r nx ny _ _ <<<"$(geometry "$window")"
check "a click that ends before a move leaves the window where it is" test "$nx $ny" = "$wx $wy"
xdotool mousemove $((wx + 100)) $((wy + 150)) mousedown 1 mousemove $((wx + 150)) $((wy + 200))
sleep 0.3
xdotool mouseup 1
read -r nx ny _ _ <<<"$(geometry "$window")"
check "dragging on the cover does not move the window" test "$nx $ny" = "$wx $wy"

# --- Each button starts its program ---------------------------------------------------------
record() { cat "$1.out" 2>/dev/null; }
folder_win=$(winpath "$folder")
click_at $((wx + 367 + 87)) $((wy + 68 + 12))
wait_for "$folder/powerdvd.exe.out"
list_file=$(head -n 1 "$folder/powerdvd.exe.out" 2>/dev/null)
check "PowerDVD gets the list file in the user's temporary folder" \
    bash -c "[[ '$list_file' == *'\\Temp\\Divx.m3u' ]]"
list_unix=$(wine_run winepath -u "$list_file" | tr -d '\r')
check "the list holds the movie's full path, one line, no line end" \
    test "$(cat "$list_unix" 2>/dev/null)" = "$folder_win\\My Movie.avi"
check "PowerDVD runs in the program folder" test "$(sed -n 2p "$folder/powerdvd.exe.out")" = "$folder_win"

click_at $((wx + 367 + 87)) $((wy + 116 + 12))
wait_for "$folder/gdivx.exe.out"
check "Global DivX Player gets the movie path exactly as stored" \
    test "$(head -n 1 "$folder/gdivx.exe.out")" = "My Movie.avi"
click_at $((wx + 367 + 87)) $((wy + 164 + 12))
wait_for "$folder/wmp.exe.out"
check "Windows Media Player gets the movie path exactly as stored" \
    test "$(head -n 1 "$folder/wmp.exe.out")" = "My Movie.avi"
click_at $((wx + 367 + 87)) $((wy + 302 + 12))
wait_for "$folder/System_Pack/systempack.exe.out"
check "the system pack's setup starts with no parameters" \
    test "$(record "$folder/System_Pack/systempack.exe")" = $'\n'"$folder_win"

# A double click starts one player, not two.
rm -f "$folder/gdivx.exe.starts" "$folder/gdivx.exe.out"
sleep 1.1
xdotool mousemove $((wx + 367 + 87)) $((wy + 116 + 12)) click --repeat 2 --delay 80 1
wait_for "$folder/gdivx.exe.out"
sleep 1.5
check "a double click on a button starts its player once" test "$(wc -l <"$folder/gdivx.exe.starts")" = 1
check "nothing went wrong on the way (no message box)" test -z "$(messages)"
stop_launcher
check "the close button ends the program" test "$status" = 0

# --- Each failure's message -----------------------------------------------------------------
# failure <what> <ini> <button's top> <the message's first sentence>
failure() {
    printf '%s' "$2" >"$folder/Launcher.ini"
    start_launcher
    read -r wx wy _ _ <<<"$(geometry "$window")"
    click_at $((wx + 367 + 87)) $((wy + $3 + 12))
    local text
    text=$(wait_for_message)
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
failure "a player with no application for its type" "$(with_players powerdvd.exe notes.zzq wmp.exe)" 116 \
    "There is no application associated with the given filename extension."
mv "$folder/System_Pack/systempack.exe" "$work/systempack.exe"
failure "the system pack's setup missing" "$(with_players powerdvd.exe gdivx.exe wmp.exe)" 302 \
    "The specified file was not found."
mv "$work/systempack.exe" "$folder/System_Pack/systempack.exe"
finish
