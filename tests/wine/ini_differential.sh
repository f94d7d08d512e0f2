#!/usr/bin/env bash
# The settings layer against Windows' own profile functions under Wine: see ini_differential.cpp.
#
#   ini_differential.sh HARNESS PROBE.EXE [CASES]
#
# Runs in a Wine prefix of its own, made here with wineboot and removed at the end, with code page
# 950 (a Traditional Chinese locale), as a Taiwanese viewer's Windows has it. Skips (exit 77) where
# Wine is not installed.
set -euo pipefail
harness=$1 probe=$2 cases=${3:-1500}
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "skip: Wine is not installed (Debian wine, wine64)"
    exit 77
fi
work=$(mktemp -d)
# Wine's server keeps its socket in a folder of TMPDIR, which it leaves behind: here it is ours.
mkdir "$work/tmp"
export TMPDIR=$work/tmp WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_TW.UTF-8 LC_ALL=zh_TW.UTF-8
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1
mkdir "$work/files"
printf '#!/bin/sh\nexec %s "$@"\n' "$wine" > "$work/wine"
chmod +x "$work/wine"
"$harness" "$work/wine" "$probe" "$work/files" "$cases" 20261215
