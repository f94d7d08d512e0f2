#!/usr/bin/env bash
# The settings file the Windows launcher saves, read back by Windows' own profile functions
# (GetPrivateProfileStringW, under Wine) on an English Windows (code page 1252) and a Traditional
# Chinese one (code page 950), and by the launcher itself: a file the launcher makes, and titles
# typed with quotes, read back as typed everywhere.
#
#   windows_settings_test.sh <settings_probe.exe>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../checks.sh"
source "$here/wine-env.sh"
probe=$1

scratch_space
trap 'wine_end; end_scratch_space' EXIT
hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | tr 'a-f' 'A-F'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
run() { "$wine_loader" "$probe" "$@" 2>/dev/null | tr -d '\r'; }

titles=("星際旅程：歸途 (Starbound)" '"Starbound"' '"星際旅程"' "'Single'" '"Tom" & "Jerry"' "電影 🎬 Emoji")
for locale in en_US.UTF-8:1252 zh_TW.UTF-8:950; do
    export LANG=${locale%%:*} LC_ALL=${locale%%:*}
    page=${locale##*:}
    wine_prefix "$work/prefix-$page" "$work/home-$page" || { echo "wineboot could not make a Wine prefix"; exit 1; }
    check "Wine runs with code page $page under $LANG" test "$(run codepage)" = "$page"
    for title in "${titles[@]}"; do
        ini=$work/files-$page/$(hex "$title")/Launcher.ini
        mkdir -p "$(dirname "$ini")"
        run save "$(winpath "$ini")" "$(hex "$title")"
        check "code page $page, a new file of the launcher's with «$title»: Windows reads the title as typed" \
            test "$(run windows "$(winpath "$ini")" Frame FrameName)" = "$(hex "$title")"
        check "... and the launcher reads it as typed" \
            test "$(run launcher "$(winpath "$ini")")" = "$(hex "$title")"
        check "... and Windows reads the other keys" \
            test "$(run windows "$(winpath "$ini")" Frame MoviePath)" = "$(hex movie.avi)"
        check "... with CR LF line ends" grep -q $'\r' "$ini"
        # A file of ASCII alone, saved with the title.
        printf '[Frame]\r\nFrameName=old\r\nMoviePath=movie.avi\r\n' >"$ini"
        run save "$(winpath "$ini")" "$(hex "$title")"
        check "code page $page, a file of ASCII alone saved with «$title»: Windows reads the title as typed" \
            test "$(run windows "$(winpath "$ini")" Frame FrameName)" = "$(hex "$title")"
    done
    wine_end
done
finish
