# Wine for the Windows build's tests, sourced by the test runner (wine-run.sh) and the Windows
# end-to-end tests. Every function here touches only the prefix, display and processes it is
# given or made itself.
#
# This machine runs no 32-bit code, so the 64-bit loader is started directly: the "wine" script
# would try the 32-bit one first.
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver64
[ -x "$wine_server" ] || wine_server=wineserver

# wine_environment <prefix> <home>: exports what every Wine process of a test runs with: its
# prefix, 64-bit only, no debug chatter, no installers for .NET and the HTML engine (which a
# fresh prefix would otherwise offer to download), no menu entries written into a home folder,
# and a home folder of the test's own, which also holds the temporary folder where Wine's server
# keeps its socket (it would otherwise leave a folder in /tmp behind for every prefix).
wine_environment() {
    export WINEPREFIX=$1 HOME=$2 TMPDIR=$2/tmp
    export WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
    export XDG_CONFIG_HOME=$2/.config XDG_DATA_HOME=$2/.local/share XDG_CACHE_HOME=$2/.cache
    mkdir -p "$TMPDIR"
}

# wine_font_file: the WenQuanYi Micro Hei file of this system.
wine_font_file() {
    local f
    for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/wqy-microhei/wqy-microhei.ttc; do
        [ -f "$f" ] && { printf '%s' "$f"; return 0; }
    done
    return 1
}

# wine_make_prefix: makes $WINEPREFIX with wineboot and waits until its server has written it.
# The profile's folders become plain folders instead of links into the home folder, so that the
# prefix can be copied. Windows' own dialogs and message boxes draw in Tahoma, which has no
# Chinese: the prefix gets the WenQuanYi font file and links it to the dialog fonts, as a Chinese
# Windows links its own CJK font, so that message boxes and dialogs show Chinese texts. This is
# the test machine's set-up, not the program's: the program brings its own font for its windows.
wine_make_prefix() {
    "$wine_loader" wineboot --init >/dev/null 2>&1 || return 1
    "$wine_server" -w
    local link
    find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type l -print0 |
        while IFS= read -r -d '' link; do rm "$link" && mkdir "$link"; done
    local font
    font=$(wine_font_file) || return 1
    cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc"
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
    "$wine_loader" reg add "$key\Fonts" /v "WenQuanYi Micro Hei (TrueType)" /d wqy-microhei.ttc /f \
        >/dev/null 2>&1 || return 1
    local name
    for name in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
        "$wine_loader" reg add "$key\FontLink\SystemLink" /v "$name" /t REG_MULTI_SZ \
            /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 || return 1
    done
    "$wine_server" -w
    grep -q 'WenQuanYi Micro Hei' "$WINEPREFIX/system.reg"
}

# wine_hide_system_window_font: makes WenQuanYi Micro Hei a family that only a program's own
# registration brings, as on a Windows that never had it: the Wine processes started from now on
# see no font of this system through fontconfig (Wine would list this system's copy), and the
# prefix loses its copy with its links and the entries Wine wrote for this system's copy. A font a
# program registers for itself with a version no higher than a system font's of the same name is
# left unused by Wine, so only then does the program draw from its own file.
wine_hide_system_window_font() {
    export FONTCONFIG_FILE
    FONTCONFIG_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data" && pwd)/no-system-fonts.conf
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion' fonts family name
    for fonts in "$key\Fonts" 'HKLM\Software\Microsoft\Windows\CurrentVersion\Fonts' \
        'HKCU\Software\Wine\Fonts\External Fonts'; do
        for family in "WenQuanYi Micro Hei" "WenQuanYi Micro Hei Mono"; do
            for name in "$family (TrueType)" "@$family (TrueType)"; do
                "$wine_loader" reg delete "$fonts" /v "$name" /f >/dev/null 2>&1 || true
            done
        done
    done
    for name in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
        "$wine_loader" reg delete "$key\FontLink\SystemLink" /v "$name" /f >/dev/null 2>&1 || true
    done
    rm -f "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc"
    "$wine_server" -w
    ! grep -qi 'WenQuanYi' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"
}

# wine_copy_prefix <template> <prefix>: a prefix of its own for one test, copied from a prefix
# that wine_make_prefix made. The large program files, which Wine only reads, are hard links
# where the file system allows it; everything Wine may write (registry, ini files) is a real
# copy, so no test changes the template or another test's prefix. The name of the template's
# server folder is left out: the copy's server makes its own, in the test's temporary folder.
wine_copy_prefix() {
    if ! cp -a -l "$1" "$2" 2>/dev/null; then
        rm -rf "$2"
        cp -a "$1" "$2"
    else
        find "$2" -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|acm\|cpl\|ax\|tlb\|nls\|ttf\|ttc\|fon\|ds\|msstyles\)' \
            -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv "$f.copy" "$f"; done' sh {} +
    fi
    rm -f "$2/wineserver"
}

# wine_prefix <prefix> <home>: the environment of wine_environment, with a prefix of the test's
# own at <prefix>: a copy of $LAUNCHER_WINE_TEMPLATE where that names a prefix wine_make_prefix
# made (the test runner makes one for all the tests), else made here. Fails when wineboot fails.
wine_prefix() {
    wine_environment "$1" "$2"
    if [ -n "${LAUNCHER_WINE_TEMPLATE:-}" ] && [ -f "$LAUNCHER_WINE_TEMPLATE/system.reg" ]; then
        wine_copy_prefix "$LAUNCHER_WINE_TEMPLATE" "$WINEPREFIX"
    else
        wine_make_prefix
    fi
}

# wine_end: ends every Wine process of $WINEPREFIX and waits for its server.
wine_end() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
    "$wine_server" -k 2>/dev/null || true
    "$wine_server" -w 2>/dev/null || true
    return 0
}

# wine_start_display <folder>: starts an Xvfb of the test's own on a display number the server
# itself reports free, exports DISPLAY and sets wine_display_pid, which the caller ends.
wine_start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
    wine_display_pid=$!
    local _
    for _ in $(seq 200); do [ -s "$1/display" ] && break; sleep 0.05; done
    [ -s "$1/display" ] || return 1
    export DISPLAY=":$(head -n 1 "$1/display")"
}
