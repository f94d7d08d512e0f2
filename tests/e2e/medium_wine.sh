#!/usr/bin/env bash
# The medium as the Linux build lays it out starts on Windows too: its Launcher.exe, under Wine,
# shows the example's title from the same Launcher.ini, with no message, and leaves every file of
# the medium as it was. autorun.inf names it for Windows' AutoPlay.
#
#   medium_wine.sh <medium folder> <folder of window_text.exe> [profile_probe.exe]
#
# With the Linux build's profile probe (tests/wine/profile_probe.cpp), the label in autorun.inf is
# also read with Windows' own profile functions.
#
# Skipped (77) where the medium was made without the Windows launcher.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/../wine/wine-env.sh"

medium=$1
helpers=$2
probe=${3:-}
if [ ! -f "$medium/Launcher.exe" ]; then
    echo "skip: $medium holds no Launcher.exe (make it with bash tools/medium.sh)"
    exit 77
fi
scratch_space
trap 'wine_end; end_scratch_space' EXIT
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }
start_virtual_display

fingerprint() { (cd "$medium" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
fingerprint >"$work/before"
# autorun.inf as text: UTF-16 with its byte-order mark where the label is no ASCII.
inf_text() {
    case $(od -An -tx1 -N2 "$1" | tr -d ' \n') in
        fffe) tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 ;;
        *) cat "$1" ;;
    esac | tr -d '\r'
}
check "autorun.inf starts Launcher.exe with its icon" \
    test "$(inf_text "$medium/autorun.inf" | grep -E '^(open|icon)=' | tr '\n' ' ')" = \
    "open=Launcher.exe icon=Launcher.exe,0 "
check "Launcher.exe imports only Windows' own libraries" \
    test -z "$(x86_64-w64-mingw32-objdump -p "$medium/Launcher.exe" | sed -n 's/.*DLL Name: //p' |
        grep -viE '^(kernel32|user32|gdi32|comdlg32|shell32|advapi32|msvcrt)\.dll$')"
title=$(tr -d '\r' <"$medium/Launcher.ini" | sed -n 's/^FrameName=//p' | head -n 1)
label=$(inf_text "$medium/autorun.inf" | sed -n 's/^label=//p')
check "autorun.inf labels the drive with the title (as much of it as a label holds)" \
    bash -c '[ -n "$2" ] && [[ "$1" == "$2"* ]]' _ "$title" "$label"
if [ -n "$probe" ] && [ -f "$probe" ]; then
    units() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }
    printf 'READ %s %s %s\n' "$(units autorun.inf)" "$(units autorun)" "$(units label)" >"$work/probe-commands"
    "$wine_loader" "$probe" "$work/probe-commands" "$work/probe-results" "$medium" 2>/dev/null
    check "Windows' own profile functions read that label from autorun.inf" \
        test "$(cat "$work/probe-results" 2>/dev/null)" = "R =$(units "$label")"
fi

(cd "$work" && exec "$wine_loader" "$medium/Launcher.exe" >"$work/launcher.log" 2>&1) &
pid=$!
pids+=("$pid")
window=""
launcher_window() {
    window=$(xdotool search --all --pid "$pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}
check "the medium's Launcher.exe opens its window" wait_until 20 launcher_window
# The window is named after the movie once the settings are read, right after it is made.
named() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
check "it reads the medium's Launcher.ini (the example's title)" \
    wait_until 5 named "$title - Corvale DivX Launcher"
message_shown() { [ -n "$("$wine_loader" "$helpers/window_text.exe" messages 2>/dev/null)" ]; }
check "it shows no message" not_within 1 message_shown
eval "$(xdotool getwindowgeometry --shell "$window")"

# The system pack's setup for Windows is a Windows program (Windows refuses a script named .exe
# with "The .EXE file is invalid"), the Linux one beside it; the button starts it in its folder.
setup=$medium/System_Pack/systempack.exe
# is_pe <file>: "MZ" first, and "PE\0\0" where the DOS header's last field points.
is_pe() {
    local at
    [ "$(head -c 2 "$1")" = MZ ] || return 1
    at=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
    [ "$(od -An -tx1 -j "$at" -N 4 "$1" | tr -d ' \n')" = 50450000 ]
}
check "System_Pack/systempack.exe is a Windows program" is_pe "$setup"
check "... that imports only kernel32 and user32" \
    test "$(x86_64-w64-mingw32-objdump -p "$setup" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' |
        sort | tr '\n' ' ')" = "kernel32.dll user32.dll "
check "System_Pack/systempack, for Linux, is beside it" test -x "$medium/System_Pack/systempack"
# setup_box: the setup's message box is shown, and no other.
setup_box() {
    local boxes
    boxes=$("$wine_loader" "$helpers/window_text.exe" messages 2>/dev/null)
    [[ $boxes == "系統套件|"* && $boxes == *"nothing to install in the demo"* ]] &&
        [ "$(grep -c '|' <<<"$boxes")" = 1 ]
}
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool mousemove $((X + 367 + 87)) $((Y + 302 + 12)) click 1
check "the system pack button shows the setup's message box" wait_until --every 0.2 10 setup_box
no_message() { ! message_shown; }
box=$(xdotool search --name '^系統套件$' 2>/dev/null | head -n 1)
[ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
check "its OK closes it" wait_until 5 no_message

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool mousemove $((X + 560)) $((Y + 24)) click 1
wait_for_exit "$pid"
check "its close button ends it" test "$status" = 0
fingerprint >"$work/after"
check "every file of the medium is as it was" cmp -s "$work/before" "$work/after"
finish
