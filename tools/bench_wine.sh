#!/usr/bin/env bash
# The Windows launcher's figures under Wine: start to its own first paint (the skin's title band,
# over a curtain of the benchmark's own, so that no pixels of an earlier window count), to the
# complete window, and the processor time of its process by its first paint, beside a bare Win32
# window that shows the same skin; idle wake-ups with the title scrolling; and the size of
# Launcher.exe stripped. Makes a Wine prefix and a virtual display of its own and removes both at
# the end.
#
#   bash tools/bench_wine.sh [--rounds N] [--idle S]     (after tools/test.sh or tools/medium.sh)
#
# With --reads, what a start of Launcher.exe reads from the medium before its window first maps
# (bench_wine --reads): from the medium's folder and from its disc image (packaging/make-iso.sh)
# mounted with fuseiso, each with the font's subset as the medium ships it and with the full font
# alone (a title the subset lacks). The medium is build/medium when it holds Launcher.exe, else
# one laid out here with the Windows launcher's files; --medium DIR names another. The prefix has
# no copy of the window font, as a Windows that never had it, so the launcher draws from its own.
#
#   bash tools/bench_wine.sh --reads [--medium DIR] [--rounds N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/checks.sh"
source "$root/tests/wine/wine-env.sh"
reads=false medium="" options=()
while [ $# -gt 0 ]; do
    case $1 in
        --reads) reads=true; shift ;;
        --medium) medium=$(cd "$2" && pwd); shift 2 ;;
        *) options+=("$1"); shift ;;
    esac
done
cmake --build "$root/build-win32" --target Launcher bare_window >/dev/null
cmake --build "$root/build" --target bench_wine font_subset >/dev/null

mounted=""
end_bench() {
    [ -n "$mounted" ] && fusermount -u "$mounted" 2>/dev/null
    wine_end
    end_scratch_space
}
scratch_space
trap end_bench EXIT
wine_environment "$work/prefix" "$work/home"
wine_make_prefix
start_virtual_display

if ! $reads; then
    mkdir -p "$work/launcher" "$work/bare"
    x86_64-w64-mingw32-strip -o "$work/launcher/Launcher.exe" "$root/build-win32/Launcher.exe"
    cp "$root/build-win32/wqy-microhei.ttc" "$root/demo/Launcher.ini" "$root/demo/cover.jpg" "$work/launcher/"
    cp "$root/build-win32/bare_window.exe" "$root/assets/skin.bmp" "$work/bare/"
    "$root/build/bench_wine" "$work/launcher" "$work/bare" "${options[@]}"
    echo "Launcher.exe, stripped: $(stat -c %s "$work/launcher/Launcher.exe") bytes"
    exit 0
fi

command -v fuseiso >/dev/null || { echo "bench_wine.sh --reads: fuseiso is needed (Debian: fuseiso)" >&2; exit 1; }
wine_hide_system_window_font
if [ -z "$medium" ] && [ -f "$root/build/medium/Launcher.exe" ]; then
    medium=$root/build/medium
fi
if [ -z "$medium" ]; then
    # The Windows launcher's part of the medium, as tools/medium.sh lays it out.
    medium=$work/medium
    mkdir -p "$medium"
    cp -r "$root/demo/." "$medium/"
    cp "$root/packaging/autorun.inf" "$medium/"
    x86_64-w64-mingw32-strip -o "$medium/Launcher.exe" "$root/build-win32/Launcher.exe"
    cp "$root/build-win32/wqy-microhei.ttc" "$medium/"
    "$root/build/font_subset" "$medium/wqy-microhei.ttc" "$medium/Launcher.ini" \
        "$medium/wqy-microhei-subset.ttc" >/dev/null
fi
# The same medium with the full font alone.
cp -r "$medium" "$work/full-font"
rm -f "$work/full-font/wqy-microhei-subset.ttc"

for variant in "$medium" "$work/full-font"; do
    echo "== $( [ "$variant" = "$medium" ] && echo "the medium, with the font's subset" || echo "the full font alone")"
    "$root/build/bench_wine" --reads "$variant" "${options[@]}"
    bash "$root/packaging/make-iso.sh" "$variant" "$work/medium.iso"
    mkdir -p "$work/mnt"
    fuseiso "$work/medium.iso" "$work/mnt"
    mounted=$work/mnt
    "$root/build/bench_wine" --reads "$work/mnt" --image "$work/medium.iso" "${options[@]}"
    fusermount -u "$mounted"
    mounted=""
done
