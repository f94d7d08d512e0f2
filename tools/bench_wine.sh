#!/usr/bin/env bash
# The Windows launcher's figures under Wine: start to first paint beside a bare Win32 window that
# shows the same skin, idle wake-ups with the title scrolling, and the size of Launcher.exe. Makes
# a Wine prefix and a virtual display of its own and removes both at the end.
#
#   bash tools/bench_wine.sh [--rounds N] [--idle S]     (after tools/test.sh or tools/medium.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/checks.sh"
source "$root/tests/wine/wine-env.sh"
cmake --build "$root/build-win32" --target Launcher bare_window >/dev/null
cmake --build "$root/build" --target bench_wine >/dev/null

scratch_space
trap 'wine_end; end_scratch_space' EXIT
wine_environment "$work/prefix" "$work/home"
wine_make_prefix
start_virtual_display
mkdir -p "$work/launcher" "$work/bare"
x86_64-w64-mingw32-strip -o "$work/launcher/Launcher.exe" "$root/build-win32/Launcher.exe"
cp "$root/build-win32/wqy-microhei.ttc" "$root/demo/Launcher.ini" "$root/demo/cover.jpg" "$work/launcher/"
cp "$root/build-win32/bare_window.exe" "$root/assets/skin.bmp" "$work/bare/"
"$root/build/bench_wine" "$work/launcher" "$work/bare" "$@"
echo "Launcher.exe, stripped: $(stat -c %s "$work/launcher/Launcher.exe") bytes"
