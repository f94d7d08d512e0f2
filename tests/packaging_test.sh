#!/usr/bin/env bash
# Installs into a temporary prefix and packs the .deb and .tar.gz, then checks what they hold.
#
#   packaging_test.sh <build folder>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check "the launcher is installed in a folder of its own" test -x "$prefix/libexec/movie-launcher/Launcher"
check "the command on the PATH leads to it" \
    test "$(readlink -f "$prefix/bin/movie-launcher")" = "$(readlink -f "$prefix/libexec/movie-launcher/Launcher")"
desktop=$prefix/share/applications/movie-launcher.desktop
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "the desktop entry runs the command" grep -qx "Exec=movie-launcher" "$desktop"
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/movie-launcher.png
    check "the ${size}px icon is ${size}x${size}" test "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}"
done
check "an example settings file comes along" test -f "$prefix/share/doc/movie-launcher/example/Launcher.ini"

(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >/dev/null 2>&1)
deb=$(ls "$work"/packages/*.deb 2>/dev/null | head -n 1)
tgz=$(ls "$work"/packages/*.tar.gz 2>/dev/null | head -n 1)
check "a .deb is made" test -n "$deb"
check "a .tar.gz is made" test -n "$tgz"
check "the .deb holds the launcher, the entry and the icons" bash -c "
    dpkg-deb -c '$deb' > '$work/deb.txt' &&
    grep -q ' ./usr/libexec/movie-launcher/Launcher$' '$work/deb.txt' &&
    grep -q ' ./usr/share/applications/movie-launcher.desktop$' '$work/deb.txt' &&
    grep -q ' ./usr/share/icons/hicolor/256x256/apps/movie-launcher.png$' '$work/deb.txt'"
check "the .deb names what it needs" bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6"
check "the .tar.gz holds the launcher" bash -c "tar -tzf '$tgz' | grep -q 'libexec/movie-launcher/Launcher$'"

finish
