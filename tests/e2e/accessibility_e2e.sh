#!/usr/bin/env bash
# The real launcher on a virtual X display, read and driven through the accessibility bus only,
# as a screen reader does it: on a session bus of its own, with the launcher's bridge switched on.
# Without the bus tools it says what is missing and is counted as skipped (status 77).
#
#   accessibility_e2e.sh <Launcher executable>
set -uo pipefail

launcher_exe=$1
python=/usr/bin/python3

missing=()
for tool in dbus-run-session Xvfb xdpyinfo openbox; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing+=("at-spi2-core")
"$python" -c 'import pyatspi' >/dev/null 2>&1 || missing+=("python3-pyatspi")
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: the accessibility bus cannot be read here; missing: ${missing[*]}"
    echo "(tools/packages.sh lists them under ACCESSIBILITY_PACKAGES)"
    exit 77
fi

# Everything below runs on a private session bus that ends with this script: the accessibility
# bus and its registry are started on it on demand and end with it.
if [ -z "${LAUNCHER_A11Y_SESSION:-}" ]; then
    LAUNCHER_A11Y_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

source "$(dirname "$0")/../checks.sh"
scratch_space

start_virtual_display

# The program folder: the launcher, its settings with one player switched off, a cover and
# players that record that they were started.
folder=$work/disc
mkdir -p "$folder" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp "$launcher_exe" "$folder/Launcher"
cp "$(dirname "$0")/../../demo/cover.jpg" "$folder/cover.jpg"
for name in powerdvd gdivx wmp; do
    printf '#!/bin/sh\ntouch "$0.out"\n' > "$folder/$name.sh"
    chmod +x "$folder/$name.sh"
done
title="星際旅程：歸途 (Starbound)"
printf '[Frame]\r\nFrameName=%s\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nPowerDVD=1\r\nPowerDVD_Path=./powerdvd.sh\r\nGDivX=1\r\nGDivX_Path=./gdivx.sh\r\nWMP=0\r\nWMP_Path=./wmp.sh\r\n' \
    "$title" > "$folder/Launcher.ini"
printf 'a movie' > "$folder/movie.avi"

# A window manager gives the window the focus when it opens, which is when a screen reader
# announces it.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_until 10 window_manager_runs

HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$python" "$(dirname "$0")/atspi_check.py" "$work/launcher.log" "$title" "新片名 New Title" \
    "$folder/gdivx.sh.out" "$folder/Launcher"
status=$?
check "the launcher read and driven through the accessibility bus" test "$status" = 0
check "the saved settings hold the new title" grep -q "^FrameName=新片名 New Title" "$folder/Launcher.ini"
check "the launcher reported no memory or undefined-behaviour error" \
    bash -c "! grep -qE 'ERROR: AddressSanitizer|runtime error:' '$work/launcher.log'"
[ "$status" = 0 ] || cat "$work/launcher.log"
finish
