#!/usr/bin/env bash
# A publisher with only Windows finishes the medium kit: the zip is unpacked as onto a stick, a
# movie and a cover are put beside Launcher.exe, and Launcher.exe's editor, under Wine, takes the
# title, the movie and the cover and saves them. The settings file then holds them, the window
# shows them, and the font subset holds the title's characters.
#
#   kit_wine.sh <movie-launcher-kit.zip> <folder of window_text.exe> <demo folder (its movie)>
#
# Skipped (77) where the kit was not made (the Linux build made without the Windows launcher).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/../wine/wine-env.sh"

kit=$1
helpers=$2
demo=$3
if [ ! -f "$kit" ]; then
    echo "skip: there is no kit $kit (make it with bash tools/medium.sh)"
    exit 77
fi
scratch_space
trap 'wine_end; end_scratch_space' EXIT
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }
start_virtual_display -wr

wine_run() { "$wine_loader" "$@" 2>/dev/null; }
messages() { wine_run "$helpers/window_text.exe" messages; }
controls() { wine_run "$helpers/window_text.exe" controls TForm2; }
focused() { wine_run "$helpers/window_text.exe" focus "$1"; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$X $Y $WIDTH $HEIGHT"; }
not() { ! "$@"; }
# The settings file as text, whichever encoding the save chose: UTF-16 with its mark, UTF-8, or
# else code page 950, as Windows writes a new file.
settings_text() {
    local file=$stick/Launcher.ini
    if [ "$(od -An -tx1 -N2 "$file" | tr -d ' \n')" = fffe ]; then
        tail -c +3 "$file" | iconv -f UTF-16LE -t UTF-8
    elif iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1; then
        cat "$file"
    else
        iconv -f CP950 -t UTF-8 "$file"
    fi | tr -d '\r'
}

stick=$work/stick
mkdir -p "$stick"
(cd "$stick" && cmake -E tar xf "$kit")
check "the kit holds both launchers, the Linux libraries and autorun.*" bash -c "
    cd '$stick' && test -f Launcher.exe -a -x Launcher -a -d lib/plugins -a -f autorun.inf -a -x autorun.sh"
check "its settings file is empty" test -f "$stick/Launcher.ini" -a ! -s "$stick/Launcher.ini"
check "it holds none of the demo's files" bash -c "
    cd '$stick' && test ! -e movie.avi -a ! -e cover.jpg -a ! -e System_Pack/systempack.exe -a ! -e System_Pack/systempack"
cp "$stick/wqy-microhei-subset.ttc" "$work/kit-subset.ttc"
# The publisher's movie and cover, beside Launcher.exe.
cp "$demo/movie.avi" "$stick/Starbound.avi"
convert -size 301x319 xc:'rgb(220,40,40)' -quality 95 "$stick/front.jpg"

(cd "$work" && exec "$wine_loader" "$stick/Launcher.exe" >"$work/launcher.log" 2>&1) &
pid=$!
pids+=("$pid")
window=""
launcher_window() {
    window=$(xdotool search --all --pid "$pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}
check "Launcher.exe of the kit opens its window" wait_until 20 launcher_window
check "it shows no message for the empty settings" not_within 1 test -n "$(messages)"

editor_listed() { controls >"$work/controls" && [ -s "$work/controls" ]; }
focus_in_cover_box() { [[ "$(focused TForm2)" == "Edit|"* ]]; }
# The editor button; a second click where Wine swallowed the first (see launcher_wine.sh).
for _ in 1 2; do
    read -r wx wy _ _ <<<"$(geometry "$window")"
    xdotool mousemove $((wx + 367 + 87)) $((wy + 354 + 12)) click 1
    wait_until --every 0.2 5 editor_listed && break
done
check "its editor opens" wait_until --every 0.2 10 focus_in_cover_box
# The focus starts in the cover's box; the movie's box is the last stop before it.
xdotool type --delay 40 "front.jpg"
xdotool key shift+Tab shift+Tab
xdotool type --delay 40 "Starbound.avi"
focus_on() {
    for _ in $(seq 20); do
        [ "$(focused TForm2)" = "$1" ] && return 0
        xdotool key Tab
    done
    return 1
}
check "the movie is typed into its box" focus_on "Edit|Starbound.avi"
focus_on "Edit|front.jpg" && xdotool key Tab Tab
# A title with characters of its own, which the kit's subset (the window texts and the commonest
# characters of titles) lacks.
xdotool type --delay 40 "Starbound 鯨魚"
check "the title is typed into its box" test "$(focused TForm2)" = "Edit|Starbound 鯨魚"
focus_on "Button|儲存" && xdotool key Return
editor_gone() { ! controls >/dev/null; }
check "the save closes the editor without a question" wait_until 10 editor_gone
check "no message is left" test -z "$(messages)"

settings_text >"$work/saved.ini"
check "the settings hold the title" grep -qx "FrameName=Starbound 鯨魚" "$work/saved.ini"
check "... the movie beside the launcher" grep -qx "MoviePath=Starbound.avi" "$work/saved.ini"
check "... and the cover" grep -qx "CoverPic=front.jpg" "$work/saved.ini"
named() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
check "the window shows the new title at once" wait_until 5 named "Starbound 鯨魚 - Corvale DivX Launcher"
# cover_shown: the cover's red in its square, once the window has painted it again.
cover_shown() {
    import -window root "$work/finished.png" 2>/dev/null
    read -r wx wy _ _ <<<"$(geometry "$window")"
    near "$(pixel "$work/finished.png" $((wx + 100)) $((wy + 150)))" "220,40,40" 40
}
check "the window shows the cover (its red in the cover's square)" wait_until 10 cover_shown
check "the save rewrote the font subset for the title" \
    bash -c "test -s '$stick/wqy-microhei-subset.ttc' && ! cmp -s '$work/kit-subset.ttc' '$stick/wqy-microhei-subset.ttc'"
if [ -n "${LAUNCHER_ARTEFACTS:-}" ]; then cp "$work/finished.png" "$stick/wqy-microhei-subset.ttc" "$stick/Launcher.ini" "$LAUNCHER_ARTEFACTS/"; fi

# The close button; a second click where Wine swallowed the first.
for _ in 1 2; do
    read -r wx wy _ _ <<<"$(geometry "$window")"
    xdotool mousemove $((wx + 560)) $((wy + 24)) click 1
    wait_for_exit "$pid"
    [ "$status" != timeout ] && break
done
check "its close button ends it" test "$status" = 0
finish
