#!/usr/bin/env bash
# No library lying beside a copy of Launcher.exe is ever loaded into it: a copy of the medium in a
# Downloads folder may lie beside anything.
#
#   dll_search_wine.sh <Launcher.exe> <folder of window_text.exe and record_start.exe>
#                      <mingw-w64 C compiler> <planted_dll.c> <objdump>
#
# 1. The import table names only KnownDLLs, which Windows takes from its own folder (with the
#    libraries they import) wherever the program lies, and has no delay-loaded imports.
# 2. The launcher is started under Wine, its players and the editor's file dialog used, and every
#    library its process loads on the way is written down. Then the same is done with a library of
#    each of those names (and of msimg32, shell32 and comdlg32 in any case) planted beside a fresh
#    copy, which is also the current folder, with Wine told to prefer a native library of each
#    name to its own. A planted library writes a marker file when it is loaded: none may appear.
#
# Wine 8 has no KnownDLLs: it would load a planted user32.dll at start where Windows never does,
# and its own libraries load others (its X11 driver and file dialog load ole32, its user32 imm32)
# with the program's folder first. So neither the KnownDLLs nor the libraries the KnownDLLs that
# Launcher.exe imports bring with them (found in the import tables of Wine's own libraries) are
# planted, but for shell32 and comdlg32, which the launcher loads itself: on Windows, the first
# check covers them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/wine-env.sh"

launcher_exe=$1
helpers=$2
cc=$3
planted_source=$4
objdump=$5

# Windows 10's and 11's KnownDLLs (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs).
known_dlls=" advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32
 msctf msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi user32
 wldap32 ws2_32 "
is_known() { [[ "$known_dlls" == *[[:space:]]"$1"[[:space:]]* ]]; }
imports_of() { # imports_of <PE file>: the libraries it imports, in lower case, without ".dll"
    "$objdump" -p "$1" 2>/dev/null | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//'
}

# --- 1. The import table -----------------------------------------------------------------------
imports=$(imports_of "$launcher_exe" | sort -u)
echo "Launcher.exe imports: $(echo $imports)"
not_known=""
for name in $imports; do is_known "$name" || not_known+="$name "; done
check "Launcher.exe imports only KnownDLLs (not: ${not_known:-none})" test -z "$not_known"
check "Launcher.exe has no delay-loaded imports" \
    bash -c '"$1" -p "$2" | grep -q "^Entry d 0\+ 0\+ Delay Import Directory"' _ "$objdump" "$launcher_exe"

# The libraries Windows loads with those KnownDLLs, as Wine's own builds of them import them.
wine_libraries=$(dirname "$(readlink -f /usr/lib/wine/wine64)")/../x86_64-linux-gnu/wine/x86_64-windows
[ -d "$wine_libraries" ] || wine_libraries=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
with_known=" "
queue=""
for name in $imports; do is_known "$name" && queue+="$name "; done
while [ -n "${queue// /}" ]; do
    read -r name queue <<<"$queue"
    [[ "$with_known" == *" $name "* ]] && continue
    with_known+="$name "
    [ -f "$wine_libraries/$name.dll" ] && queue+=" $(imports_of "$wine_libraries/$name.dll" | tr '\n' ' ')"
done
echo "loaded with the KnownDLLs, not planted (Wine has no KnownDLLs):$with_known"

# --- 2. Libraries planted beside a copy --------------------------------------------------------
scratch_space
trap 'wine_end; end_scratch_space' EXIT
"$cc" -O2 -Wall -Wextra -Werror -shared -nostartfiles -e DllMain -o "$work/planted.dll" \
    "$planted_source" -lkernel32 || { echo "the planted library could not be built"; exit 1; }
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }
start_virtual_display -wr
base_overrides=$WINEDLLOVERRIDES

wine_run() { "$wine_loader" "$@" 2>/dev/null; }
messages() { wine_run "$helpers/window_text.exe" messages; }
message_shown() { shown=$(messages | head -n 1) && [ -n "$shown" ]; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
launcher_window() {
    window=$(xdotool search --all --pid "$launcher_pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}

# copy <folder>: the launcher with its settings, a cover, a movie and a recording player.
copy() {
    mkdir -p "$1"
    cp "$launcher_exe" "$1/Launcher.exe"
    cp "$(wine_font_file)" "$1/wqy-microhei.ttc"
    convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$1/cover.jpg"
    printf 'not really a movie' >"$1/movie.avi"
    cp "$helpers/record_start.exe" "$1/gdivx.exe"
    printf '[Frame]\r\nFrameName=DLL\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=0\r\nGDivX=1\r\nGDivX_Path=.\\gdivx.exe\r\nWMP=0\r\n' \
        >"$1/Launcher.ini"
}

# use <folder> <log>: starts the launcher there (its current folder too, as a double click on it
# makes it), opens the editor and its file dialog, closes both and starts the player; then ends
# every process. Sets started, browsed and played.
use() {
    started=no browsed=no played=no
    (cd "$1" && exec "$wine_loader" "$1/Launcher.exe" >"$2" 2>&1) &
    launcher_pid=$!
    pids+=("$launcher_pid")
    window=""
    if wait_until 30 launcher_window; then
        started=yes
        geometry "$window"
        local _
        # The editor first: Wine without a window manager leaves the keyboard focus nowhere once
        # a started player has taken it.
        for _ in 1 2 3; do
            xdotool mousemove $((X + 367 + 87)) $((Y + 354 + 12)) click 1
            wait_until --every 0.2 5 in_cover_box && break
        done
        xdotool key Tab space
        wait_until --every 0.2 10 message_shown && [[ "$shown" == "選擇封套圖片|"* ]] && browsed=yes
        xdotool key Escape
        wait_until 5 not message_shown
        xdotool key alt+F4
        wait_until 5 not editor_open
        for _ in 1 2; do
            xdotool mousemove $((X + 367 + 87)) $((Y + 116 + 12)) click 1
            wait_until 10 test -e "$1/gdivx.exe.out" && played=yes && break
        done
    fi
    wine_end
}
editor_open() { [ -n "$(wine_run "$helpers/window_text.exe" controls TForm2)" ]; }
in_cover_box() { [[ "$(wine_run "$helpers/window_text.exe" focus TForm2)" == "Edit|cover.jpg" ]]; }
not() { ! "$@"; }

# What the launcher loads: its own process's lines of Wine's trace of loaded libraries.
copy "$work/watched"
WINEDEBUG=+pid,+loaddll use "$work/watched" "$work/watched.log"
check "the watched launcher starts" test "$started" = yes
check "... opens its file dialog" test "$browsed" = yes
check "... starts its player" test "$played" = yes
own=$(grep -m1 'Launcher.exe" at' "$work/watched.log" | cut -d: -f1)
loaded=$(grep "^$own:[0-9a-f]*:trace:loaddll" "$work/watched.log" | sed -n 's/.*Loaded L"\(.*\)" at .*/\1/p' |
    sed 's/.*\\\\//' | tr 'A-Z' 'a-z' | grep '\.dll$' | sed 's/\.dll$//' | sort -u)
echo "the launcher loaded: $(echo $loaded)"
check "the trace shows the launcher loading shell32 and comdlg32" \
    bash -c '[[ " $1 " == *" shell32 "* && " $1 " == *" comdlg32 "* ]]' _ "$(echo $loaded)"

planted=""
for name in $loaded msimg32 shell32 comdlg32; do
    case $name in shell32 | comdlg32) ;; *) is_known "$name" && continue ;; esac
    [[ "$with_known" == *" $name "* || " $planted " == *" $name "* ]] || planted+="$name "
done
planted=${planted% }
echo "planted: $planted"
copy "$work/planted"
for name in $planted; do cp "$work/planted.dll" "$work/planted/$name.dll"; done
export WINEDLLOVERRIDES="$base_overrides;${planted// /,}=n,b"
use "$work/planted" "$work/planted.log"
export WINEDLLOVERRIDES=$base_overrides
check "with libraries planted beside it, the launcher starts" test "$started" = yes
check "... opens its file dialog" test "$browsed" = yes
check "... starts its player" test "$played" = yes
markers=$(cd "$work/planted" && ls -- *.loaded 2>/dev/null | tr '\n' ' ')
check "no library planted beside it was loaded (loaded: ${markers:-none})" test -z "$markers"

finish
