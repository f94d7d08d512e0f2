#!/usr/bin/env bash
# The real Launcher.exe under Wine at every scale a Windows PC offers (96, 120, 144, 168 and 192
# dpi, set as Windows sets it, in the prefix's LogPixels) and on screens smaller than its windows,
# read through screenshots and, for where its windows and controls lie, a helper in the same
# prefix; and its first frames on the screen, recorded from its start.
#
#   launcher_wine_screens.sh <Launcher.exe> <folder of window_text.exe> <artefacts>
#
# The frames are recorded by first_frames.c beside this script, built here. The prefix is a copy of
# $LAUNCHER_WINE_TEMPLATE where that names one, else made here; its displays and processes are
# this test's own.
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
first_frames=$work/first_frames
cc -O2 -o "$first_frames" "$here/first_frames.c" -lxcb || { echo "first_frames.c does not build"; exit 1; }
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }

wine_run() { "$wine_loader" "$@" 2>/dev/null; }
place() { wine_run "$helpers/window_text.exe" place "$1"; }
geometry() { # geometry <window>: "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
not() { ! "$@"; }
# scaled <value> <dpi>: as Windows scales a length of 96 dpi (MulDiv, rounded to the nearest).
scaled() { echo $((($1 * $2 + 48) / 96)); }
# fitting <width> <height> <frame width> <frame height> <dpi> <work width> <work height>: the scale
# a window is drawn at: its screen's where it fits, else the largest that fits, at least 96.
fitting() {
    local at
    for ((at = $5; at > 96; at--)); do
        if [ $(($(scaled "$1" "$at") + $3)) -le "$6" ] && [ $(($(scaled "$2" "$at") + $4)) -le "$7" ]; then
            echo "$at"
            return
        fi
    done
    echo $(($5 < 96 ? $5 : 96))
}

# --- The program folder: the launcher, its font, settings and a cover --------------------------
folder=$work/disc
mkdir -p "$folder"
cp "$launcher_exe" "$folder/Launcher.exe"
cp "$(wine_font_file)" "$folder/wqy-microhei.ttc"
# A cover of none of the key colours, nor of their tints.
cover_colour="90,140,200"
convert -size 301x319 "xc:rgb($cover_colour)" -quality 95 "$folder/cover.jpg"
printf '[Frame]\r\nFrameName=Wine 測試片名\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nGDivX=0\r\nWMP=1\r\n' \
    >"$folder/Launcher.ini"

# set_dpi <dpi>: the scale of the screen, as Windows keeps it; Wine reads it when its server starts.
set_dpi() {
    wine_end
    wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    wine_run reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    wine_end
}
display_pid=""
# screen <width>x<height>: a new virtual display of that size with a white root (whatever the
# window's shape leaves out shows white), in place of the one before.
screen() {
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null
    start_virtual_display -wr -screen 0 "$1x24"
    display_pid=${pids[-1]}
}
start_launcher() {
    local attempt
    for attempt in 1 2; do
        (cd "$work" && exec "$wine_loader" "$folder/Launcher.exe" >>"$artefacts/wine-screens.log" 2>&1) &
        launcher_pid=$!
        pids+=("$launcher_pid")
        window=""
        wait_until 60 launcher_window && break
        # Seen once with two other Wine tests beside it: no window and not a line from Wine in a
        # minute. Said, and tried once more with a Wine server of its own.
        echo "note: no launcher window within 60 s (start $attempt)"
        wine_end
        wait_for_exit "$launcher_pid"
    done
    wait_until 10 named_after_movie
}
launcher_window() {
    window=$(xdotool search --all --pid "$launcher_pid" --name "Corvale DivX Launcher" 2>/dev/null | tail -n 1)
    [ -n "$window" ]
}
named_after_movie() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "Corvale DivX Launcher" ]; }
stop_launcher() {
    wine_end
    wait_for_exit "$launcher_pid"
}
# cover_shown <png> <x> <y> <w> <h> <dpi>: the cover's colour in the middle of its square.
cover_shown() {
    near "$(pixel "$1" $(($2 + $(scaled 170 "$6"))) $(($3 + $(scaled 213 "$6"))))" "$cover_colour" 30
}
# inside <l t r b> <L T R B>: the first rectangle lies inside the second.
inside() {
    local l t r b L T R B
    read -r l t r b <<<"$1"
    read -r L T R B <<<"$2"
    [ "$l" -ge "$L" ] && [ "$t" -ge "$T" ] && [ "$r" -le "$R" ] && [ "$b" -le "$B" ]
}
# all_inside_work_area <place output>: the window and every control it shows lie in the work area.
all_inside_work_area() {
    local work outside=""
    work=$(grep '^work|' "$1" | cut -d'|' -f2)
    while IFS='|' read -r kind text rect; do
        [ "$kind" = work ] && continue
        [ -z "$rect" ] && rect=$text text=""
        inside "$rect" "$work" || outside+="$kind $text ($rect) "
    done <"$1"
    [ -z "$outside" ] || { echo "outside the work area $work: $outside"; return 1; }
}
# key_colours <png> <x> <y> <w> <h>: the pixels of the window's rectangle in the colours of the
# pictures' cut-out keys or their tints: "green magenta" counts. Green: the skin's cut-out colour,
# or an edge mixed with it (green well above red and blue). Magenta: the strips' cut-out colour or
# an edge mixed with it (red and blue well above green).
key_colours() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
green = magenta = 0
for i in range(0, len(data) - 2, 3):
    r, g, b = data[i], data[i + 1], data[i + 2]
    if g > r + 60 and g > b + 60:
        green += 1
    if r > g + 90 and b > g + 90:
        magenta += 1
print(green, magenta)'
}

# --- The icon: sharp at every scale, in the taskbar and as the drive's icon ----------------------
check "the program's icon holds 16, 24, 32, 48 and 256 pixels in 32-bit colour" test \
    "$(wine_run "$helpers/window_text.exe" icons "$(wine_run winepath -w "$folder/Launcher.exe" | tr -d '\r')" | tr -d '\r' | tr '\n' ' ')" = \
    "16x16 32 24x24 32 32x32 32 48x48 32 256x256 32 "

# --- Every scale, on a screen that holds the window, and on small screens ----------------------
# Each row: the scale, the screen, and what it shows.
cases=(
    "96 1280x1024"
    "120 1280x1024"
    "144 1800x1400"
    "168 1800x1400"
    "192 1800x1400"
    "96 1024x600"
    "144 1024x600"
    "192 1920x1080"
)
for row in "${cases[@]}"; do
    read -r dpi size <<<"$row"
    name="$dpi dpi on $size"
    set_dpi "$dpi"
    screen "$size"
    start_launcher
    if [ -z "$window" ]; then
        check "$name: the launcher opens" false
        continue
    fi
    read -r sw sh <<<"${size/x/ }"
    drawn=$(fitting 582 496 0 0 "$dpi" "$sw" "$sh")
    ww=$(scaled 582 "$drawn") wh=$(scaled 496 "$drawn")
    shot=$work/shot.png
    cover_up() { import -window root "$shot" 2>/dev/null && read -r wx wy _ _ <<<"$(geometry "$window")" && cover_shown "$shot" "$wx" "$wy" "$ww" "$wh" "$drawn"; }
    check "$name: the launcher paints its cover" wait_until --every 0.2 20 cover_up
    cp "$shot" "$artefacts/wine-screens-$dpi-$size.png"
    read -r wx wy gw gh <<<"$(geometry "$window")"
    check "$name: the window is drawn at $drawn dpi, $ww x $wh" test "$gw $gh" = "$ww $wh"
    if [ "$drawn" = "$dpi" ] && [ $(($(scaled 200 "$dpi") + ww)) -le "$sw" ] && [ $(($(scaled 130 "$dpi") + wh)) -le "$sh" ]; then
        check "$name: it opens at its designed place" test "$wx $wy" = "$(scaled 200 "$dpi") $(scaled 130 "$dpi")"
    fi
    place TForm1 >"$work/place"
    cp "$work/place" "$artefacts/wine-screens-$dpi-$size-place.txt"
    check "$name: the window and every button lie in the work area" all_inside_work_area "$work/place"
    check "$name: it shows its seven buttons" test "$(grep -c '^Button|' "$work/place")" = 7
    read -r green magenta <<<"$(key_colours "$shot" "$wx" "$wy" "$ww" "$wh")"
    echo "$name: $green pixels of the skin's green or its tint, $magenta of the strips' magenta"
    check "$name: no pixel of the skin's green, nor an edge tinted by it" test "$green" = 0
    check "$name: no pixel of the strips' magenta, nor an edge tinted by it" test "$magenta" = 0
    # A red line through a button: its neighbour's edge in the strip, taken into its face by a
    # stretch of the whole strip.
    red=0
    while IFS='|' read -r _ _ rect; do
        read -r l t r b <<<"$rect"
        red=$((red + $(convert "$shot" -crop "$((r - l))x$((b - t))+$l+$t" +repage -depth 8 rgb:- 2>/dev/null |
            python3 -c '
import sys
d = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(d) - 2, 3) if d[i] > 180 and d[i + 1] < 60 and d[i + 2] < 60))')))
    done < <(grep -E '^Button\|(Cyberlink|Global|Windows|安裝|INI)' "$work/place")
    check "$name: no red line through a picture button ($red red pixels)" test "$red" = 0
    check "$name: the skin's cut-out bottom corners are holes" \
        near "$(pixel "$shot" $((wx + $(scaled 1 "$drawn"))) $((wy + wh - 1 - $(scaled 1 "$drawn"))))" "255,255,255" 0

    # The editor: drawn at the largest scale that fits, every control on the screen.
    read -r l t r b <<<"$(grep '^Button|INI' "$work/place" | cut -d'|' -f3)"
    xdotool windowfocus --sync "$window" 2>/dev/null
    editor_shown() { place TForm2 >"$work/editor-place" 2>/dev/null && [ -s "$work/editor-place" ]; }
    for _ in 1 2; do
        xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
        wait_until --every 0.2 5 editor_shown && break
    done
    if check "$name: the editor opens" editor_shown; then
        sleep 0.5
        place TForm2 >"$work/editor-place"
        import -window root "$artefacts/wine-screens-$dpi-$size-editor.png" 2>/dev/null
        cp "$work/editor-place" "$artefacts/wine-screens-$dpi-$size-editor-place.txt"
        check "$name: the editor and every control of it lie in the work area" \
            all_inside_work_area "$work/editor-place"
        check "$name: the editor's save and discard buttons are shown" \
            test "$(grep -c '^Button|儲存\|^Button|放棄' "$work/editor-place")" = 2
    fi
    stop_launcher
done

# --- The editor at 200 % on a screen 1080 pixels tall: drawn smaller, not cut off ---------------
# (in the rows above: at 192 dpi on 1920 x 1080 it is 1,137 pixels tall at its own scale.)

# --- Moved to a monitor of another scale: the window takes that scale and the rectangle Windows
# suggests for it ---------------------------------------------------------------------------------
set_dpi 96
screen 1800x1400
start_launcher
if [ -n "$window" ]; then
    wine_run "$helpers/window_text.exe" dpichanged TForm1 192 300 200 1464 1192
    moved() { [ "$(geometry "$window")" = "300 200 1164 992" ]; }
    check "a change to 200 %: the window takes the suggested rectangle" wait_until 5 moved
    shot=$work/dpi-changed.png
    cover_up2() { import -window root "$shot" 2>/dev/null && cover_shown "$shot" 300 200 1164 992 192; }
    check "... and shows its cover at the new scale" wait_until --every 0.2 10 cover_up2
    cp "$shot" "$artefacts/wine-screens-dpi-changed.png"
    check "... with the twice-size skin, pixel for pixel" cmp -s \
        <(convert "$shot" -crop "600x60+320+210" +repage -depth 8 rgb:-) \
        <(convert "$here/../../assets/skin@2x.bmp" -crop 600x60+20+10 +repage -depth 8 rgb:-)
    place TForm1 >"$work/place"
    read -r l t r b <<<"$(grep '^Button|INI' "$work/place" | cut -d'|' -f3)"
    check "... and its buttons at the new scale" test "$l $t $r $b" = "$((300 + 734)) $((200 + 708)) $((300 + 734 + 348)) $((200 + 708 + 50))"
    # The editor, moved to that monitor: the suggested place, its controls at the new scale.
    editor_shown() { place TForm2 >"$work/editor-place" 2>/dev/null && [ -s "$work/editor-place" ]; }
    xdotool windowfocus --sync "$window" 2>/dev/null
    for _ in 1 2; do
        xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
        wait_until --every 0.2 5 editor_shown && break
    done
    read -r el et er eb <<<"$(grep '^window|' "$work/editor-place" | cut -d'|' -f2)"
    wine_run "$helpers/window_text.exe" dpichanged TForm2 192 100 50 $((100 + 2 * (er - el))) $((50 + 2 * (eb - et)))
    editor_rescaled() {
        place TForm2 >"$work/editor-place"
        read -r l t r b <<<"$(grep '^Button|儲存' "$work/editor-place" | cut -d'|' -f3)"
        [ "$((r - l)) $((b - t))" = "258 50" ]
    }
    check "a change of scale in the editor lays its controls out at the new scale" wait_until 5 editor_rescaled
    check "... at the place suggested" \
        test "$(grep '^window|' "$work/editor-place" | cut -d'|' -f2 | cut -d' ' -f1-2)" = "100 50"
    import -window root "$artefacts/wine-screens-dpi-changed-editor.png" 2>/dev/null
    stop_launcher
else
    check "a change of scale: the launcher opens" false
fi

# --- The first frames: the skin and title first, never a black or white block, no button before
# the skin ---------------------------------------------------------------------------------------
# first_frame_faults <folder> <x> <y> <w> <h> <buttons' l t r b...> <cover's middle x y>: what the frames
# of the window's rectangle show before the last one: pixels of pure black or pure white that the
# last frame does not have there (a block the system showed before the paint), and frames where a
# button shows before the skin around it; and whether a frame showed the skin before the cover.
first_frame_faults() {
    python3 - "$@" <<'PYTHON'
import glob, sys
folder, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
# The title scrolls through its strip: the strip's pixels change from frame to frame.
scale = w / 582
strip = (x + int(127 * scale), y + int(426 * scale), x + int(520 * scale) + 1, y + int(464 * scale) + 1)
buttons = [tuple(map(int, b.split())) for b in sys.argv[6:]]
def load(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(b'\n', 3)
    width = int(parts[1].split()[0])
    return width, parts[3]
frames = sorted(glob.glob(folder + '/frame-*.ppm'))
width, last = load(frames[-1])
def at(data, px, py):
    i = (py * width + px) * 3
    return data[i:i + 3]
curtain = bytes([1, 2, 3])
faults = []
skin_before_cover = False
cx0, cy0 = map(int, sys.argv[-1].split())
buttons = buttons[:-1]
# The skin's title band, left of the buttons and above the cover: the first thing painted.
skin_points = [(x + w * k // 20, y + h // 20) for k in range(1, 8)]
for path in frames[:-1]:
    _, data = load(path)
    blocks = 0
    for py in range(y, y + h, 2):
        for px in range(x, x + w, 2):
            if strip[0] <= px < strip[2] and strip[1] <= py < strip[3]:
                continue
            p = at(data, px, py)
            if p in (b'\0\0\0', b'\xff\xff\xff') and p != at(last, px, py):
                blocks += 1
    if blocks > 25:
        faults.append('%s: %d pixels of a black or white block' % (path.rsplit('/', 1)[1], blocks * 4))
    skin_painted = all(at(data, px, py) == at(last, px, py) for px, py in skin_points)
    if skin_painted and at(data, cx0, cy0) != at(last, cx0, cy0):
        skin_before_cover = True
    for (l, t, r, b) in buttons:
        cx, cy = (l + r) // 2, (t + b) // 2
        if not skin_painted and at(data, cx, cy) == at(last, cx, cy) and at(data, cx, cy) != curtain:
            faults.append('%s: a button shows before the skin' % path.rsplit('/', 1)[1])
print(len(frames))
if skin_before_cover:
    print('the skin showed before the cover')
for fault in faults:
    print(fault)
PYTHON
}
for dpi in 96 144; do
    set_dpi "$dpi"
    screen 1280x1024
    rm -rf "$work/frames"
    mkdir -p "$work/frames"
    # A large cover, so that its decoding would show in the first frames if it came first.
    convert -size 6000x4000 "xc:rgb($cover_colour)" -quality 90 "$folder/cover.jpg"
    ww=$(scaled 582 "$dpi") wh=$(scaled 496 "$dpi") wx=$(scaled 200 "$dpi") wy=$(scaled 130 "$dpi")
    (cd "$work" && exec "$first_frames" $((wx + ww + 20)) $((wy + wh + 20)) "$work/frames" 6000 -- \
        "$wine_loader" "$folder/Launcher.exe" >"$work/frames.out" 2>>"$artefacts/wine-screens.log")
    launcher_pid=$(sed -n 's/^pid //p' "$work/frames.out")
    echo "$dpi dpi: $(grep frames "$work/frames.out") recorded from the start"
    check "$dpi dpi: the launcher's window was recorded" place TForm1 >"$work/place"
    buttons=()
    while IFS='|' read -r _ _ rect; do buttons+=("$rect"); done < <(grep '^Button|' "$work/place")
    first_frame_faults "$work/frames" "$wx" "$wy" "$ww" "$wh" "${buttons[@]}" \
        "$((wx + $(scaled 170 "$dpi"))) $((wy + $(scaled 213 "$dpi")))" >"$work/faults"
    echo "$(head -n 1 "$work/faults") frames read"
    tail -n +2 "$work/faults" | head -n 10
    check "$dpi dpi: the frames before the first paint show no black or white block" \
        not grep -q 'block' "$work/faults"
    check "$dpi dpi: no button shows before the skin" not grep -q 'before the skin' "$work/faults"
    check "$dpi dpi: the skin and the title show before the cover is decoded" \
        grep -q 'the skin showed before the cover' "$work/faults"
    cp "$(ls "$work/frames"/frame-*.ppm | sed -n 2p)" "$artefacts/wine-screens-first-frame-$dpi.ppm" 2>/dev/null
    wine_end
    kill "$launcher_pid" 2>/dev/null
done

finish
