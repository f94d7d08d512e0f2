#!/usr/bin/env bash
# Runs one Windows program under Wine in a prefix of its own, and ends every Wine process of that
# prefix afterwards. CTest uses it as the emulator of the Windows build (see
# cmake/mingw-w64-x86_64.cmake); it also runs a program by hand:
#
#   tests/wine/wine-run.sh build-win32/tests/core/tst_inifile.exe
#
# The prefix is a copy of $LAUNCHER_WINE_TEMPLATE when that names a prefix made by
# make-prefix.sh (CTest makes one per run of the tests), else one made here by wineboot. With
# LAUNCHER_WINE_DISPLAY=1 the program gets an Xvfb of its own; otherwise it has no display, so
# no test ever opens a window on the desktop of whoever runs it. The exit status is the program's.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"

[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }
work=$(mktemp -d)
wine_display_pid=""
end() {
    wine_end
    [ -n "$wine_display_pid" ] && kill "$wine_display_pid" 2>/dev/null && wait "$wine_display_pid" 2>/dev/null
    rm -rf "$work"
}
trap end EXIT

wine_prefix "$work/prefix" "$work/home" || { echo "$0: wineboot could not make a Wine prefix" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
if [ "${LAUNCHER_WINE_DISPLAY:-0}" = 1 ]; then
    wine_start_display "$work" || { echo "$0: Xvfb did not start" >&2; exit 1; }
fi

"$wine_loader" "$@"
status=$?
exit "$status"
