#!/usr/bin/env bash
# Installs into a temporary prefix and packs the .deb and .tar.gz, then checks what they hold and
# that the installed command writes a ready medium.
#
#   packaging_test.sh <build folder>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
maker=$prefix/bin/movie-launcher-medium
check "the medium maker is installed as a command" test -x "$maker"
check "the medium comes along with it" test -x "$prefix/lib/movie-launcher/medium/Launcher"
check "no menu entry leads to a launcher without a medium" \
    test ! -e "$prefix/share/applications/movie-launcher.desktop"

# The medium maker: the same medium as the build's, in a new folder or one with files already.
mkdir -p "$work/stick"
printf 'my own cover' > "$work/stick/cover.jpg"
"$maker" "$work/stick" > "$work/made.txt" 2>&1
check "it writes a medium into a folder" test -x "$work/stick/Launcher" -a -f "$work/stick/Launcher.ini"
check "the medium is the build's" bash -c "diff -r --exclude=cover.jpg '$build/medium' '$work/stick'"
check "a file already there is kept" test "$(cat "$work/stick/cover.jpg")" = "my own cover"
check "it says what to do next" grep -q "autorun.sh" "$work/made.txt"
check "it says what it kept" grep -q "cover.jpg" "$work/made.txt"
check "the settings can be edited by their owner" test -w "$work/stick/Launcher.ini"
"$maker" "$work/new/folder" >/dev/null 2>&1
check "it makes a folder that does not exist yet" cmp -s "$build/medium/Launcher.ini" "$work/new/folder/Launcher.ini"

printf '[Frame]\r\nFrameName=Mine\r\n' > "$work/stick/Launcher.ini"
rm "$work/stick/Launcher"
"$maker" "$work/stick" > "$work/refused.txt" 2>&1
status=$?
check "it refuses a folder that holds settings" test "$status" -ne 0
check "those settings are untouched" cmp -s "$work/stick/Launcher.ini" <(printf '[Frame]\r\nFrameName=Mine\r\n')
check "nothing else is written there either" test ! -e "$work/stick/Launcher"
check "it says why and what to do" bash -c "grep -q 'already holds a Launcher.ini' '$work/refused.txt' &&
                                             grep -q 'move that Launcher.ini away' '$work/refused.txt'"
"$maker" > /dev/null 2>&1
check "without a folder it shows its usage" test "$?" -eq 2

# The medium as a disc image (tests/medium_image_test.sh checks its layout).
"$maker" --iso "$work/new.iso" "$work/new/folder" > "$work/iso.txt" 2>&1
check "--iso writes a disc image of a medium folder" bash -c \
    "xorriso -indev '$work/new.iso' -ls / 2>/dev/null | grep -cxE \"'(Launcher|autorun.sh|wqy-microhei-subset.ttc)'\" | grep -qx 3"
check "... and says how to burn it" grep -q "xorriso -as cdrecord" "$work/iso.txt"
"$maker" --iso "$work/example.iso" > /dev/null 2>&1
check "--iso without a folder writes the example medium" test -s "$work/example.iso"
"$maker" --iso "$work/refused.iso" "$work" > "$work/iso-refused.txt" 2>&1
check "--iso refuses a folder that holds no medium" \
    bash -c "[ ! -e '$work/refused.iso' ] && grep -q 'holds no medium' '$work/iso-refused.txt'"

(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >/dev/null 2>&1)
deb=$(ls "$work"/packages/*.deb 2>/dev/null | head -n 1)
tgz=$(ls "$work"/packages/*.tar.gz 2>/dev/null | head -n 1)
check "a .deb is made" test -n "$deb"
check "a .tar.gz is made" test -n "$tgz"
check "the .deb holds the command and the medium" bash -c "
    dpkg-deb -c '$deb' > '$work/deb.txt' &&
    grep -q ' ./usr/bin/movie-launcher-medium$' '$work/deb.txt' &&
    grep -q ' ./usr/lib/movie-launcher/medium/Launcher$' '$work/deb.txt' &&
    grep -q ' ./usr/lib/movie-launcher/medium/autorun.sh$' '$work/deb.txt' &&
    grep -q ' ./usr/lib/movie-launcher/medium/System_Pack/systempack.exe$' '$work/deb.txt'"
check "the .deb asks for none of what the medium brings" bash -c "! dpkg-deb -f '$deb' Depends | grep -q -E 'qt6|jpeg|wqy'"
check "the .tar.gz holds the medium" bash -c "tar -tzf '$tgz' | grep -q 'lib/movie-launcher/medium/Launcher$'"

finish
