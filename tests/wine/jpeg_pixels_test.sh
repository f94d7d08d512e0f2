#!/usr/bin/env bash
# The libjpeg-turbo of the Windows build decodes each picture to exactly the pixels that this
# system's libjpeg-turbo (through ImageMagick) gives, also a picture cut short, which is decoded
# as far as it goes.
#
#   jpeg_pixels_test.sh <djpeg.exe> <picture.jpg> <folder of pictures>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/wine-env.sh"

djpeg=$1
scratch_space
trap 'wine_end; end_scratch_space' EXIT
unset DISPLAY WAYLAND_DISPLAY
wine_prefix "$work/prefix" "$work/home" || { echo "wineboot could not make a Wine prefix"; exit 1; }

mkdir -p "$work/in"
cp "$2" "$work/in/"
for picture in "$3"/*.jpg; do
    # Pictures past the launcher's limits (too large to decode in its budget, too many scans, a
    # sample precision it does not take) are refused or cut by it, not decoded whole: its own
    # tests check them.
    case $(basename "$picture") in limits-*) continue ;; esac
    # djpeg writes no CMYK to a PNM file; the launcher's own decoder is tested for that.
    [ "$(identify -format '%[colorspace]' "$picture" 2>/dev/null)" = CMYK ] && continue
    cp "$picture" "$work/in/"
done
size=$(stat -c %s "$2")
head -c $((size / 2)) "$2" >"$work/in/cut-short.jpg"

for picture in "$work"/in/*.jpg; do
    name=$(basename "$picture" .jpg)
    "$wine_loader" "$djpeg" -pnm -outfile "Z:${work//\//\\}\\$name.win.pnm" \
        "Z:${picture//\//\\}" 2>"$work/$name.log"
    convert "$picture" "$work/$name.linux.pnm" 2>/dev/null
    # Both as plain 8-bit PNM without comments, so that only the pixels are compared.
    convert "$work/$name.win.pnm" -depth 8 -strip "ppm:$work/$name.win.ppm" 2>/dev/null
    convert "$work/$name.linux.pnm" -depth 8 -strip "ppm:$work/$name.linux.ppm" 2>/dev/null
    check "$name: the Windows build's pixels equal the Linux decode" \
        cmp -s "$work/$name.win.ppm" "$work/$name.linux.ppm"
done
check "a picture cut short is decoded as far as it goes, with libjpeg's warning" \
    grep -q 'Premature end of JPEG file' "$work/cut-short.log"
finish
