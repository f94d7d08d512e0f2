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
printf '%s\n' "$recorder" > "$folder/System_Pack/systempack.exe"
chmod +x "$folder/System_Pack/systempack.exe"
ini=$'[Frame]\r\nFrameName=End to end 測試片名 with a long title\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=./powerdvd.sh\r\nGDivX=1\r\nGDivX_Path=./gdivx.sh\r\nWMP=1\r\nWMP_Path=./wmp.sh\r\n'
printf '%s' "$ini" > "$folder/Launcher.ini"
printf 'a movie' > "$folder/My Movie.avi"

screenshot() { import -window root "$1" 2>/dev/null; }
window_of() { # window_of <pid>: the launcher window of that process
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --pid "$1" --name "Corvale DivX Launcher" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}
geometry() { # geometry <window>: "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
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
sleep 0.5
check "the window is at 200, 130 and 582 x 496" test "$(geometry "$window")" = "200 130 582 496"

screenshot "$work/first.png"
root_colour=$(pixel "$work/first.png" 5 5)
check "the green bottom-left corner is a hole" near "$(pixel "$work/first.png" 201 624)" "$root_colour" 0
check "the green bottom-right corner is a hole" near "$(pixel "$work/first.png" 778 624)" "$root_colour" 0
check "the two columns beyond the skin are holes" near "$(pixel "$work/first.png" 781 140)" "$root_colour" 0
check "the skin is shown" bash -c "! [ '$(pixel "$work/first.png" 500 140)' = '$root_colour' ]"
check "the cover shows its colours" near "$(pixel "$work/first.png" $((200 + 170)) $((130 + 210)))" "220,40,40" 20
convert "$work/first.png" -crop 393x38+327+556 +repage "$work/strip1.png"
sleep 1.2
screenshot "$work/second.png"
convert "$work/second.png" -crop 393x38+327+556 +repage "$work/strip2.png"
check "the title strip scrolls" bash -c "! cmp -s <(convert '$work/strip1.png' rgb:-) <(convert '$work/strip2.png' rgb:-)"
convert "$work/first.png" -crop 582x496+200+130 +repage "$artefacts/e2e-launcher.png"

# Player buttons and the system pack.
for entry in "powerdvd 80" "gdivx 128" "wmp 176"; do
    set -- $entry
    rm -f "$folder/$1.sh.out"
    click_at $((200 + 454)) $((130 + $2))
    check "the $1 button starts its player" wait_for "$folder/$1.sh.out"
done
check "WMP got the movie path as one argument" \
    test "$(sed -n 2,3p "$folder/wmp.sh.out" | tr '\n' '|')" = "1|My Movie.avi|"
check "the players run in the program folder" test "$(sed -n 1p "$folder/gdivx.sh.out")" = "$folder"
check "PowerDVD got the list file" test "$(sed -n 3p "$folder/powerdvd.sh.out")" = "$work/runtime/Divx.m3u"
check "the list file holds the movie" test "$(cat "$work/runtime/Divx.m3u")" = "$folder/My Movie.avi"
rm -f "$folder/System_Pack/systempack.exe.out"
click_at $((200 + 454)) $((130 + 314))
check "the system pack button runs its setup" wait_for "$folder/System_Pack/systempack.exe.out"
check "the setup gets no argument" test "$(sed -n 2p "$folder/System_Pack/systempack.exe.out")" = "0"

# A double click, a habit from desktop icons, starts one player.
sleep 1.1
rm -f "$folder/wmp.sh.out" "$folder/wmp.sh.starts"
xdotool mousemove $((200 + 454)) $((130 + 176)) click --repeat 2 --delay 120 1
wait_for "$folder/wmp.sh.out"
sleep 1
check "a double click starts one player" test "$(wc -l < "$folder/wmp.sh.starts")" = 1

# The editor: open, save without change, compare the bytes written.
click_at $((200 + 454)) $((130 + 366))
editor=$(window_named "INI 編輯器")
check "the editor opens" test -n "$editor"
sleep 0.5
read -r ex ey _ _ <<<"$(geometry "$editor")"
check "the editor is at 365, 109" test "$ex $ey" = "365 109"
screenshot "$work/editor.png"
convert "$work/editor.png" -crop 445x547+365+109 +repage "$artefacts/e2e-editor.png"
click_at $((ex + 176 + 64)) $((ey + 511 + 12))
sleep 0.5
expected=$'[Frame]\r\nFrameName=End to end 測試片名 with a long title\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=./powerdvd.sh\r\nGDivX=1\r\nGDivX_Path=./gdivx.sh\r\nWMP=1\r\nWMP_Path=./wmp.sh\r\n'
check "saving writes the expected bytes" cmp -s "$folder/Launcher.ini" <(printf '%s' "$expected")
check "the editor closes after saving" bash -c "! xdotool search --name 'INI 編輯器' >/dev/null 2>&1"

# Browsing for a player, through the real file dialog: it opens in the program folder (a name
# typed alone is found there), and the program is stored as picked, no extension added.
open_editor() {
    click_at $((200 + 454)) $((130 + 366))
    editor=$(window_named "INI 編輯器")
    sleep 0.5
}
open_editor
known=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
click_at $((ex + 406 + 16)) $((ey + 364 + 11))
dialog=""
for _ in $(seq 100); do
    dialog=$(comm -13 <(echo "$known") <(xdotool search --onlyvisible --name '' 2>/dev/null | sort) | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.05
done
check "the PowerDVD browse button opens a file dialog" test -n "$dialog"
sleep 1
screenshot "$work/dialog.png"
convert "$work/dialog.png" -crop 1024x768+0+0 +repage "$artefacts/e2e-browse.png"
xdotool type --delay 20 "gdivx.sh"
xdotool key Return
sleep 0.5
click_at $((ex + 176 + 64)) $((ey + 511 + 12))
sleep 0.5
check "the program picked is stored as it is, relative to the medium" \
    grep -q $'^PowerDVD_Path=./gdivx.sh\r$' "$folder/Launcher.ini"
check "the editor closes after saving the browsed path" bash -c "! xdotool search --name 'INI 編輯器' >/dev/null 2>&1"

# Dragging the skin moves the window, with nothing but the launcher itself.
xdotool mousemove 500 150 mousedown 1 mousemove 540 170 mousemove 600 200 mouseup 1
sleep 0.3
check "dragging without a window manager moves the window" \
    test "$(geometry "$window")" = "300 180 582 496"
xdotool mousemove 500 200 mousedown 3 mousemove 560 260 mouseup 3
sleep 0.3
check "a right-button drag does not move it" test "$(geometry "$window")" = "300 180 582 496"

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
sleep 1
screenshot "$work/demo.png"
convert "$work/demo.png" -crop 582x496+200+130 +repage "$artefacts/demo-launcher.png"
click_at $((200 + 454)) $((130 + 366))
demo_editor=$(window_named "INI 編輯器")
sleep 1
screenshot "$work/demo-editor.png"
check "the demo's pictures are taken" bash -c "[ -n '$demo_editor' ] &&
    convert '$work/demo-editor.png' -crop 445x547+365+109 +repage '$artefacts/demo-editor.png'"
kill "$launcher_pid" 2>/dev/null
wait "$launcher_pid" 2>/dev/null

# --- With a window manager ---------------------------------------------------------------
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1
start_launcher
sleep 0.5
read -r wx wy _ _ <<<"$(geometry "$window")"
xdotool mousemove $((wx + 300)) $((wy + 20)) mousedown 1
sleep 0.2
xdotool mousemove $((wx + 330)) $((wy + 40))
sleep 0.1
xdotool mousemove $((wx + 380)) $((wy + 70))
sleep 0.2
xdotool mouseup 1
sleep 0.3
read -r nx ny _ _ <<<"$(geometry "$window")"
check "dragging with a window manager moves the window ($wx,$wy -> $nx,$ny)" \
    test "$((nx - wx)) $((ny - wy))" = "80 50"
kill "$launcher_pid" 2>/dev/null

finish
