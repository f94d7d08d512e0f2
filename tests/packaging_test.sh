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

tool=$prefix/lib/movie-launcher/medium_tool
# text_of <file>: a settings file or autorun.inf as UTF-8 text without CRs, whichever encoding it
# has: UTF-16 with its mark, UTF-8, or else code page 950, as a new settings file is written.
text_of() {
    if [ "$(od -An -tx1 -N2 "$1" | tr -d ' \n')" = fffe ]; then
        tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8
    elif iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
        cat "$1"
    else
        iconv -f CP950 -t UTF-8 "$1"
    fi | tr -d '\r'
}
# volume_id <image> <sector> <encoding>: the volume ID of the descriptor in that sector.
volume_id() {
    dd if="$1" bs=2048 skip="$2" count=1 status=none | tail -c +41 | head -c 32 |
        iconv -f "$3" -t UTF-8 | sed 's/ *$//'
}
fingerprint() { (cd "$1" && sha256sum Launcher.ini "${@:2}"); }

# A new medium from the publisher's movie and cover, in one command.
printf 'the publisher'"'"'s movie' > "$work/星際旅程_The_Way.avi"
cp "$build/medium/cover.jpg" "$work/front.jpg"
"$maker" "$work/stick" "$work/星際旅程_The_Way.avi" "$work/front.jpg" > "$work/made.txt" 2>&1
check "it writes a medium from a movie and a cover" test -x "$work/stick/Launcher" -a -f "$work/stick/Launcher.exe"
check "the movie and the cover are copied in" bash -c "
    cmp -s '$work/星際旅程_The_Way.avi' '$work/stick/星際旅程_The_Way.avi' && cmp -s '$work/front.jpg' '$work/stick/front.jpg'"
check "no demo file is in it" bash -c "cd '$work/stick' && test ! -e movie.avi -a ! -e cover.jpg -a ! -e System_Pack/systempack.exe -a ! -e System_Pack/systempack"
text_of "$work/stick/Launcher.ini" > "$work/stick.ini"
check "the title is the movie's name, the movie and cover its own" bash -c "
    grep -qx 'FrameName=星際旅程 The Way' '$work/stick.ini' && grep -qx 'MoviePath=星際旅程_The_Way.avi' '$work/stick.ini' &&
    grep -qx 'CoverPic=front.jpg' '$work/stick.ini' && ! grep -q Starbound '$work/stick.ini'"
check "the font subset is cut for that title" bash -c "
    '$prefix/lib/movie-launcher/font_subset' '$work/stick/wqy-microhei.ttc' '$work/stick/Launcher.ini' '$work/subset.ttc' >/dev/null &&
    cmp -s '$work/subset.ttc' '$work/stick/wqy-microhei-subset.ttc'"
check "autorun.inf labels the drive with the title, in UTF-16 for Windows" bash -c "
    test \"\$(od -An -tx1 -N2 '$work/stick/autorun.inf' | tr -d ' \n')\" = fffe &&
    tail -c +3 '$work/stick/autorun.inf' | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | grep -qx 'label=星際旅程 The Way'"
check "it says what to do next, the system pack among it" bash -c "
    grep -q 'autorun.sh' '$work/made.txt' && grep -q 'System_Pack/ as systempack.exe' '$work/made.txt'"
check "it names the disc's label" grep -q 'label: "星際旅程 The Way"' "$work/made.txt"
check "the settings can be edited by their owner" test -w "$work/stick/Launcher.ini"

# Files already there are kept, and a movie that is not there writes nothing.
mkdir -p "$work/own"
printf 'my own cover' > "$work/own/cover.jpg"
printf '[autorun]\r\nopen=Launcher.exe\r\nlabel=My own\r\n' > "$work/own/autorun.inf"
"$maker" "$work/own" > "$work/own.txt" 2>&1
text_of "$work/own/Launcher.ini" > "$work/own.ini"
check "without a movie the medium has empty settings" bash -c "
    grep -qx 'FrameName=' '$work/own.ini' && grep -qx 'MoviePath=' '$work/own.ini' && grep -qx 'CoverPic=' '$work/own.ini'"
check "a file already there is kept" test "$(cat "$work/own/cover.jpg")" = "my own cover"
check "a file of the medium's already there is kept, and it says so" bash -c "
    grep -qx 'label=My own' <(tr -d '\r' < '$work/own/autorun.inf') && grep -qx '  autorun.inf' '$work/own.txt'"
check "no save lock is left in the new medium" test ! -e "$work/stick/Launcher.ini.lock"
"$maker" "$work/none" "$work/missing.avi" > "$work/missing.txt" 2>&1
status=$?
check "a movie that is not there is refused, and nothing is written" \
    bash -c "[ $status -eq 1 ] && test ! -e '$work/none' && grep -q 'there is no movie' '$work/missing.txt'"
"$maker" "$work/none" "$work/星際旅程_The_Way.avi" "$work/stick.ini" > "$work/nojpeg.txt" 2>&1
check "a cover that is no JPEG picture is refused, and nothing is written" \
    bash -c "test ! -e '$work/none' && grep -q 'no JPEG picture' '$work/nojpeg.txt'"

# The demo, only when asked for: the same medium as the build's.
"$maker" --demo "$work/demo" >/dev/null 2>&1
check "--demo writes the build's medium, demo and all" diff -r "$build/medium" "$work/demo"

printf '[Frame]\r\nFrameName=Mine\r\n' > "$work/own/Launcher.ini"
rm "$work/own/Launcher"
"$maker" "$work/own" > "$work/refused.txt" 2>&1
status=$?
check "it refuses a folder that holds settings" test "$status" -ne 0
check "those settings are untouched" cmp -s "$work/own/Launcher.ini" <(printf '[Frame]\r\nFrameName=Mine\r\n')
check "nothing else is written there either" test ! -e "$work/own/Launcher"
check "it says why and what to do" bash -c "grep -q 'already holds a Launcher.ini' '$work/refused.txt' &&
                                             grep -q -- '--update' '$work/refused.txt'"
"$maker" > /dev/null 2>&1
check "without a folder it shows its usage" test "$?" -eq 2

# An older medium: other launchers, a library the new ones do without and one they need more, the
# label of old, and the publisher's settings (saved on Windows), movie, cover and system pack.
old=$work/old
"$maker" "$old" "$work/星際旅程_The_Way.avi" "$work/front.jpg" >/dev/null 2>&1
printf '[Frame]\r\nFrameName=Old title\r\nMoviePath=星際旅程_The_Way.avi\r\nCoverPic=front.jpg\r\n' > "$old/Launcher.ini"
printf 'setup' > "$old/System_Pack/systempack.exe"
printf 'old launcher' >> "$old/Launcher"
printf 'old launcher' >> "$old/Launcher.exe"
some_library=$(cd "$old" && ls lib/*.so* | head -n 1)
rm "$old/$some_library"
printf 'obsolete' > "$old/lib/libobsolete.so.1"
printf '[autorun]\r\nopen=Launcher.exe\r\nlabel=Movie Launcher\r\n' > "$old/autorun.inf"
fingerprint "$old" 星際旅程_The_Way.avi front.jpg System_Pack/systempack.exe > "$work/kept-before"
"$maker" --update "$old" > "$work/update.txt" 2>&1
check "--update ends well" test "$?" -eq 0
fingerprint "$old" 星際旅程_The_Way.avi front.jpg System_Pack/systempack.exe > "$work/kept-after"
check "--update keeps the settings, movie, cover and system pack byte for byte" \
    cmp -s "$work/kept-before" "$work/kept-after"
check "--update replaces the launchers" bash -c "
    cmp -s '$old/Launcher' '$prefix/lib/movie-launcher/medium/Launcher' &&
    cmp -s '$old/Launcher.exe' '$prefix/lib/movie-launcher/medium/Launcher.exe'"
check "--update brings back a library and removes one the launchers do without" bash -c "
    cmp -s '$old/$some_library' '$prefix/lib/movie-launcher/medium/$some_library' && test ! -e '$old/lib/libobsolete.so.1'"
check "--update labels the drive with the settings' title" bash -c "
    tail -c +1 '$old/autorun.inf' | tr -d '\r' | grep -qx 'label=Old title'"
check "--update says what it changed" bash -c "
    grep -qx '  replaced Launcher' '$work/update.txt' && grep -qx '  replaced Launcher.exe' '$work/update.txt' &&
    grep -qx '  added $some_library' '$work/update.txt' && grep -qx '  removed lib/libobsolete.so.1' '$work/update.txt' &&
    grep -qx '  replaced autorun.inf' '$work/update.txt' && grep -qx '  replaced wqy-microhei-subset.ttc' '$work/update.txt' &&
    grep -q '^Kept as they were: Launcher.ini' '$work/update.txt' && ! grep -q 'front.jpg\|星際旅程_The_Way.avi' '$work/update.txt'"
check "the medium is then the kit's, but for the publisher's files" \
    diff -r -x Launcher.ini -x autorun.inf -x wqy-microhei-subset.ttc -x front.jpg -x '星際旅程_The_Way.avi' \
        -x systempack.exe "$prefix/lib/movie-launcher/medium" "$old"
"$maker" --update "$old" > "$work/update-again.txt" 2>&1
check "a second --update changes nothing and says so" grep -q "was up to date; nothing was changed" "$work/update-again.txt"
"$maker" --update "$work/none-here" > "$work/update-refused.txt" 2>&1
check "--update refuses a folder that holds no medium" \
    bash -c "[ ! -e '$work/none-here' ] && grep -q 'holds no medium' '$work/update-refused.txt'"

# The medium as a disc image (tests/medium_image_test.sh checks its layout), labelled from the title.
"$maker" --iso "$work/new.iso" "$work/stick" > "$work/iso.txt" 2>&1
check "--iso writes a disc image of a medium folder" bash -c \
    "xorriso -indev '$work/new.iso' -ls / 2>/dev/null | grep -cxE \"'(Launcher|autorun.sh|wqy-microhei-subset.ttc)'\" | grep -qx 3"
check "... and says how to burn it" grep -q "xorriso -as cdrecord" "$work/iso.txt"
check "the ISO 9660 volume ID is the title's Latin part within its rules" \
    test "$(volume_id "$work/new.iso" 16 ASCII)" = "THE_WAY"
check "the Joliet volume ID is the title" test "$(volume_id "$work/new.iso" 17 UTF-16BE)" = "星際旅程 The Way"
check "what Linux desktops show is the title" test "$(blkid -p -o value -s LABEL "$work/new.iso")" = "星際旅程 The Way"
"$maker" --iso "$work/labelled.iso" --label "Night Sky: Part 2" "$work/stick" > "$work/labelled.txt" 2>&1
check "--label chooses the ISO 9660 volume ID" test "$(volume_id "$work/labelled.iso" 16 ASCII)" = "NIGHT_SKY_PART_2"
check "... and Joliet's, within its 16 characters" test "$(volume_id "$work/labelled.iso" 17 UTF-16BE)" = "Night Sky_ Part"
check "... and autorun.inf's, in the folder and on the disc" bash -c "
    tr -d '\r' < '$work/stick/autorun.inf' | grep -qx 'label=Night Sky: Part 2' &&
    xorriso -osirrox on -indev '$work/labelled.iso' -extract /autorun.inf '$work/disc-autorun.inf' 2>/dev/null &&
    cmp -s '$work/stick/autorun.inf' '$work/disc-autorun.inf'"
"$maker" --iso "$work/example.iso" > /dev/null 2>&1
check "--iso without a folder writes the demo medium" test -s "$work/example.iso"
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
    grep -q ' ./usr/lib/movie-launcher/demo/System_Pack/systempack$' '$work/deb.txt'"
# The demo's setup for Windows comes with the Windows launcher, as a Windows program.
if [ -f "$build/medium/Launcher.exe" ]; then
    check "the .deb holds the demo's setup for Windows" \
        grep -q ' ./usr/lib/movie-launcher/demo/System_Pack/systempack.exe$' "$work/deb.txt"
    check "the demo medium's systempack.exe is a Windows program" \
        test "$(head -c 2 "$build/medium/System_Pack/systempack.exe")" = MZ
fi
check "the .deb asks for none of what the medium brings" bash -c "! dpkg-deb -f '$deb' Depends | grep -q -E 'qt6|wqy'"
check "the .deb depends on xorriso, which --iso needs" bash -c "dpkg-deb -f '$deb' Depends | grep -qw xorriso"
check "the .deb depends on the libraries of its own tools" bash -c "dpkg-deb -f '$deb' Depends | grep -q libicu"
check "the .deb has a copyright file, a manual page and a changelog" bash -c "
    grep -q ' ./usr/share/doc/movie-launcher/copyright$' '$work/deb.txt' &&
    grep -q ' ./usr/share/man/man1/movie-launcher-medium.1.gz$' '$work/deb.txt' &&
    grep -q ' ./usr/share/doc/movie-launcher/changelog.gz$' '$work/deb.txt'"
check "its README is the publisher's: no build tree, no developer's script" bash -c "
    ! grep -q -e 'build/' -e 'tools/medium.sh' '$prefix/share/doc/movie-launcher/README' &&
    grep -q 'On Windows' '$prefix/share/doc/movie-launcher/README'"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$prefix/share/man/man1/movie-launcher-medium.1.gz" 2>&1 >/dev/null)
check "the manual page is read without a warning" test -z "$man_warnings"
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" > "$work/lintian.txt" 2>&1
status=$?
cat "$work/lintian.txt"
check "lintian finds no error in the .deb" test "$status" -eq 0
check "the .tar.gz holds the medium" bash -c "tar -tzf '$tgz' | grep -q 'lib/movie-launcher/medium/Launcher$'"

finish
