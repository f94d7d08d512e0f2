#!/usr/bin/env bash
# The Windows launcher (Launcher.exe) under Wine, used through the keyboard and started with bad
# files: the focus comes back to the control that had it after every message box and dialog (so
# Return after a message presses the same button again), the file dialogs list the field's kind of
# file, and errors at start show over the window; a start that fails (a damaged picture of the
# program) says so, stays until it is read and ends with a status that says it failed.
#
#   launcher_wine_keys.sh <Launcher.exe> <folder of window_text.exe, record_start.exe and
#                         replace_resource.exe> <artefacts>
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
start_virtual_display -wr

winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_run() { "$wine_loader" "$@" 2>/dev/null; }
messages() { wine_run "$helpers/window_text.exe" messages; }
owners() { wine_run "$helpers/window_text.exe" owners; }
focused() { wine_run "$helpers/window_text.exe" focus "$1"; }
screenshot() { import -window root "$1" 2>/dev/null; }
message_shown() {
    shown=$(messages | head -n 1)
    [ -n "$shown" ]
}
no_message() { [ -z "$(messages)" ]; }
wait_for_message() {
    shown=""
    wait_until --every 0.2 10 message_shown
    printf '%s' "$shown"
}
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
click_at() { xdotool mousemove "$1" "$2" click 1; }
not() { ! "$@"; }

folder=$work/disc
mkdir -p "$folder/System_Pack"
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$folder/cover.jpg"
printf 'not really a movie' >"$folder/My Movie.avi"
for player in gdivx wmp; do cp "$helpers/record_start.exe" "$folder/$player.exe"; done
cp "$helpers/record_start.exe" "$folder/System_Pack/systempack.exe"
# PowerDVD's program is missing: its button says so in a message box.
ini=$'[Frame]\r\nFrameName=Keys\r\nMoviePath=My Movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=.\\missing.exe\r\nGDivX=1\r\nGDivX_Path=.\\gdivx.exe\r\nWMP=1\r\nWMP_Path=.\\wmp.exe\r\n'
printf '%s' "$ini" >"$folder/Launcher.ini"

runs=0
# start_launcher [exe]: starts the launcher (or that copy of it) and waits for its window.
start_launcher() {
    local exe=${1:-$folder/Launcher.exe}
    runs=$((runs + 1))
    [ -f "$folder/Launcher.exe" ] || cp "$launcher_exe" "$folder/Launcher.exe"
    (cd "$work" && exec "$wine_loader" "$exe" >"$artefacts/wine-keys-$runs.log" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
    window=""
    wait_until 20 launcher_window
}
launcher_window() {
    window=$(xdotool search --all --onlyvisible --pid "$launcher_pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}
window_gone() { ! xdotool getwindowname "$window" >/dev/null 2>&1; }
stop_launcher() {
    read -r wx wy _ _ <<<"$(geometry "$window")"
    for _ in 1 2; do
        click_at $((wx + 560)) $((wy + 24))
        wait_for_exit "$launcher_pid"
        [ "$status" != timeout ] && break
    done
    wait_until 5 window_gone
}
# press_return_for_message: Return, and the first line of the message box it brings.
press_return_for_message() {
    xdotool key Return
    wait_for_message
}
# close_message: Return on the message box's OK, and waits until it has gone.
close_message() {
    xdotool key Return
    wait_until 5 no_message
}

# --- The focus comes back after a message box ----------------------------------------------
start_launcher
read -r wx wy _ _ <<<"$(geometry "$window")"
for _ in 1 2; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_at $((wx + 367 + 87)) $((wy + 68 + 12))
    text=$(wait_for_message)
    [ -n "$text" ] && break
done
echo "message: $text"
check "PowerDVD's button with a missing program says so" \
    bash -c '[[ "$1" == "Launcher|The specified file was not found."* ]]' _ "$text"
close_message
text=$(press_return_for_message)
check "Return after the message presses the same button again: the message comes again" \
    bash -c '[[ "$1" == "Launcher|The specified file was not found."* ]]' _ "$text"
close_message
# Tab goes on from that button: the next one is Global DivX Player's, which starts its player.
sleep 1.1 # the guard against double clicks lets a second pass
xdotool key Tab space
check "Tab after the message goes on to the next button, which Space presses" \
    wait_until 5 test -e "$folder/gdivx.exe.out"

stop_launcher

# --- The editor: the file dialog and a refused save -----------------------------------------
# Settings that will work, so that a save asks nothing first.
printf '%s' "${ini/missing.exe/gdivx.exe}" >"$folder/Launcher.ini"
start_launcher
editor_controls() { wine_run "$helpers/window_text.exe" controls TForm2; }
editor_open() { [ -n "$(editor_controls)" ]; }
focus_in_cover_box() { [[ "$(focused TForm2)" == "Edit|"*cover.jpg ]]; }
focus_on() {
    for _ in $(seq 25); do
        [ "$(focused TForm2)" = "$1" ] && return 0
        xdotool key Tab
    done
    return 1
}
read -r wx wy _ _ <<<"$(geometry "$window")"
for _ in 1 2; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_at $((wx + 367 + 87)) $((wy + 354 + 12))
    wait_until --every 0.2 5 editor_open && break
done
wait_until --every 0.2 10 focus_in_cover_box
check "the editor opens with the focus in the cover's box" focus_in_cover_box
xdotool key Tab space
dialog=$(wait_for_message)
check "the cover's browse button opens the file dialog" bash -c '[[ "$1" == "選擇封套圖片|"* ]]' _ "$dialog"
wine_run "$helpers/window_text.exe" controls '#32770' >"$work/dialog-controls"
cp "$work/dialog-controls" "$artefacts/wine-keys-dialog-controls.txt"
screenshot "$artefacts/wine-keys-dialog.png"
check "the cover's dialog lists JPEG pictures at first" \
    grep -q '^ComboBox|JPEG 圖片 (\*.jpg;\*.jpeg;\*.jpe;\*.jfif)|' "$work/dialog-controls"
xdotool key Escape
wait_until 10 no_message
focus_is() { [ "$(focused TForm2)" = "$1" ]; }
check "after the file dialog the focus is on the cover's browse button again" \
    wait_until 5 focus_is "Button|..."
xdotool key space
dialog=$(wait_for_message)
check "Space then opens the file dialog again" bash -c '[[ "$1" == "選擇封套圖片|"* ]]' _ "$dialog"
xdotool key Escape
wait_until 10 no_message

focus_on "Edit|My Movie.avi" && xdotool key Tab space
dialog=$(wait_for_message)
wine_run "$helpers/window_text.exe" controls '#32770' >"$work/dialog-controls"
check "the movie's dialog lists videos at first" grep -q '^ComboBox|影片 (' "$work/dialog-controls"
# A new name without an extension gets the movie's: .AVI.
xdotool type --delay 40 "new movie"
xdotool key Return
wait_until 10 no_message
movie_box() { editor_controls | tail -n 2 | head -n 1 | cut -d'|' -f2; }
movie_is() { [ "$(movie_box)" = "$1" ]; }
check "a new movie name without an extension gets .AVI" wait_until 5 movie_is "new movie.AVI"
echo "movie box: $(movie_box)"
# Back to the movie that is there, so that the save below asks nothing first.
focus_on "Edit|$(movie_box)" && xdotool key End shift+Home && xdotool type --delay 40 "My Movie.avi"
focus_on "Edit|.\\wmp.exe" && xdotool key Tab space
dialog=$(wait_for_message)
wine_run "$helpers/window_text.exe" controls '#32770' >"$work/dialog-controls"
check "a player's dialog lists programs at first" grep -q '^ComboBox|程式 (\*.exe;\*.com;\*.bat;\*.cmd)|' "$work/dialog-controls"
xdotool key Escape
wait_until 10 no_message

# A save refused (the file is read-only): Return on the message, and Return again saves again.
chmod 444 "$folder/Launcher.ini"
focus_on "Button|儲存"
text=$(press_return_for_message)
echo "message: $text"
check "a refused save says it cannot write" bash -c '[[ "$1" == "Launcher|Unable to write to"* ]]' _ "$text"
close_message
check "after the message the focus is on the save button again" wait_until 5 focus_is "Button|儲存"
text=$(press_return_for_message)
check "Return then saves again, and the message comes again" \
    bash -c '[[ "$1" == "Launcher|Unable to write to"* ]]' _ "$text"
close_message
chmod 644 "$folder/Launcher.ini"
focus_on "Button|放棄" && xdotool key space
wait_until 5 not editor_open
stop_launcher

# --- On a disc: the editor says at once that nothing can be saved, and a save says why ---------
# The folder as drive R:, a CD-ROM drive to Windows (an ISO 9660 disc), its settings read-only.
ln -s "$folder" "$WINEPREFIX/dosdevices/r:"
wine_run reg add 'HKLM\Software\Wine\Drives' /v 'r:' /d cdrom /f >/dev/null
wine_end # Wine's mount manager reads the drives' kinds when it starts
chmod 444 "$folder/Launcher.ini"
start_launcher 'R:\Launcher.exe'
read -r wx wy _ _ <<<"$(geometry "$window")"
for _ in 1 2; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_at $((wx + 367 + 87)) $((wy + 354 + 12))
    text=$(wait_for_message)
    [ -n "$text" ] && break
done
echo "message: $text"
check "on a disc the editor says as it opens that the disc cannot be written" \
    bash -c '[[ "$1" == "Launcher|The disc cannot be written"* ]]' _ "$text"
owners >"$work/owners"
check "... over the editor" grep -qx 'Launcher|TForm2|1' "$work/owners"
close_message
focus_on "Button|儲存"
text=$(press_return_for_message)
echo "message: $text"
check "a save on a disc says that the disc cannot be written" \
    bash -c '[[ "$1" == "Launcher|Unable to write to R:\\Launcher.ini: the disc cannot be written"* ]]' _ "$text"
close_message
focus_on "Button|放棄" && xdotool key space
wait_until 5 not editor_open
stop_launcher
chmod 644 "$folder/Launcher.ini"
wine_run reg delete 'HKLM\Software\Wine\Drives' /v 'r:' /f >/dev/null
rm "$WINEPREFIX/dosdevices/r:"
wine_end

# --- Errors at start show over the window ---------------------------------------------------
# over_the_window <what>: the launcher's window shows, and the message box belongs to it.
start_error() {
    start_launcher
    text=$(wait_for_message)
    echo "message: $text"
    owners >"$work/owners"
    cp "$work/owners" "$artefacts/wine-keys-owners-$runs.txt"
    check "$1: the window shows" test -n "$window"
    check "$1: the message box belongs to the launcher's window" grep -qx 'Launcher|TForm1|1' "$work/owners"
}
mv "$folder/Launcher.ini" "$work/Launcher.ini"
mkdir "$folder/Launcher.ini"
start_error "a folder named Launcher.ini"
check "... and the message names it" bash -c '[[ "$1" == *Launcher.ini* ]]' _ "$text"
screenshot "$artefacts/wine-keys-start-error.png"
close_message
check "... and the launcher goes on" not_within 1 has_ended "$launcher_pid"
stop_launcher
rmdir "$folder/Launcher.ini"
mv "$work/Launcher.ini" "$folder/Launcher.ini"

printf 'no picture' >"$folder/cover.jpg"
start_error "a damaged cover"
check "... and the message is libjpeg's" bash -c '[[ "$1" == "Launcher|JPEG error"* ]]' _ "$text"
close_message
stop_launcher

# --- A start that fails: a damaged picture of the program's own -----------------------------
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$folder/cover.jpg"
cp "$launcher_exe" "$folder/Damaged.exe"
printf 'not a gzip stream' >"$work/damaged"
# RT_PICTURE (256), the skin (100): src/win32/Resources.h.
wine_run "$helpers/replace_resource.exe" "$(winpath "$folder/Damaged.exe")" 256 100 "$(winpath "$work/damaged")"
check "the test's copy has a damaged skin picture" not cmp -s "$launcher_exe" "$folder/Damaged.exe"
runs=$((runs + 1))
(cd "$work" && exec "$wine_loader" "$folder/Damaged.exe" >"$artefacts/wine-keys-$runs.log" 2>&1) &
damaged_pid=$!
pids+=("$damaged_pid")
text=$(wait_for_message)
echo "message: $text"
check "a damaged picture of the program is reported" \
    bash -c '[[ "$1" == "Damaged|The picture 100 of the program is damaged"* ]]' _ "$text"
check "... and the report stays until it is read" not_within 3 no_message
# The report is the program's only window: it is given the keyboard first.
xdotool search --name '^Damaged$' windowfocus --sync 2>/dev/null
close_message
wait_for_exit "$damaged_pid" 10
echo "exit status: $status; still shown: $(messages)"
check "... and the program then ends with a status that says it failed" test "$status" = 1

finish
