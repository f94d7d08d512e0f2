#!/usr/bin/env bash
# What autorun.sh says where the viewer's session cannot show the launcher, or can show only
# xmessage: started without a display it says in both languages that a graphical session is
# needed and fails, without starting the launcher; where xmessage is the only dialog tool, its
# windows show Chinese in the server's Chinese font where the server has one, and otherwise only
# characters every core font has. The medium is a stand-in: a "Launcher" script that records its
# start, and stand-ins for xmessage (records its arguments) and xlsfonts (lists the fonts a case
# gives the server).
#
#   autorun_test.sh <autorun.sh>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
autorun=$1
scratch_space
mkdir -p "$work/bin" "$work/cache"
chmod 700 "$work/cache"
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime

cat > "$work/bin/xmessage" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" > "$0.$$.tmp" && mv "$0.$$.tmp" "$0.$$.args"
# A progress window stays until autorun.sh ends it.
case " $* " in *" -buttons "*) exec sleep 30 ;; esac
SCRIPT
cat > "$work/bin/xlsfonts" <<'SCRIPT'
#!/bin/sh
cat "$(dirname "$0")/fonts" 2>/dev/null
SCRIPT
chmod +x "$work/bin/xmessage" "$work/bin/xlsfonts"
export PATH=$work/bin:$PATH

# medium <folder> <Launcher mode>: the stand-in medium; a Launcher that may not run makes
# autorun.sh copy it, as from a medium mounted "noexec".
medium() {
    rm -rf "$1"
    mkdir -p "$1/lib"
    cp "$autorun" "$1/autorun.sh"
    : > "$1/qt.conf"
    : > "$1/wqy-microhei.ttc"
    printf '#!/bin/sh\ntouch "%s"\n' "$work/started" > "$1/Launcher"
    chmod "$2" "$1/Launcher"
}
xmessage_args() { cat "$work/bin/xmessage."*.args 2>/dev/null; }
forget() { rm -f "$work/bin/xmessage."* "$work/started"; }

# Without a display: no window, no launcher, a message in both languages and a failure.
medium "$work/disc" 755
forget
(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM sh "$work/disc/autorun.sh" \
    < /dev/null > "$work/out" 2>&1)
status=$?
check "without a display autorun.sh fails (status $status), and not by the toolkit's abort" \
    bash -c "[ $status -ne 0 ] && [ $status -ne 134 ] && ! grep -q 'Reinstalling' '$work/out'"
check "... saying in Chinese that a graphical desktop is needed" grep -q "需要圖形桌面" "$work/out"
check "... and in English" grep -q "needs a graphical session" "$work/out"
check "... without starting the launcher" test ! -e "$work/started"
forget
(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen sh "$work/disc/autorun.sh" \
    < /dev/null > "$work/out" 2>&1)
check "a platform named in QT_QPA_PLATFORM counts as a way to show the window" test -e "$work/started"

# xmessage as the only dialog tool, on a server with or without a Chinese font.
xmessage_text() { # the text argument: everything after the last option and its value
    xmessage_args | awk '
        /^-(center)$/ { text = ""; next }
        /^-(title|xrm|buttons)$/ { skip = 1; text = ""; next }
        skip { skip = 0; next }
        { text = text $0 "\n" }
        END { printf "%s", text }'
}
font_set() { xmessage_args | grep '^\*fontSet: '; }
only_ascii() { ! LC_ALL=C grep -q '[^ -~]' <<<"$(xmessage_text)"; }
chinese='-wenquanyi-wenquanyi bitmap song-medium-r-normal--12-120-75-75-p-80-iso10646-1'
servers="latin chinese"
if command -v zenity >/dev/null || command -v kdialog >/dev/null; then
    skip "zenity or kdialog is installed here: autorun.sh would not use xmessage"
    servers=""
fi
for server in $servers; do
    if [ "$server" = chinese ]; then
        printf '%s\n' '-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1' "$chinese" > "$work/bin/fonts"
    else
        : > "$work/bin/fonts"
    fi
    # The progress window of a first start from a medium that may not run programs, with a copy
    # that takes a second, as from a disc.
    medium "$work/stick" 644
    forget
    rm -rf "$work/cache/movie-launcher"
    printf '#!/bin/sh\nsleep 1\nexec "%s" "$@"\n' "$(command -v cp)" > "$work/bin/cp"
    chmod +x "$work/bin/cp"
    (cd "$work" && DISPLAY=:none sh "$work/stick/autorun.sh" < /dev/null > "$work/out" 2>&1)
    rm -f "$work/bin/cp"
    check "$server server: the progress window is shown by xmessage" grep -q "Preparing the disc" <<<"$(xmessage_text)"
    if [ "$server" = chinese ]; then
        check "$server server: ... in Chinese too" grep -q "正在準備光碟" <<<"$(xmessage_text)"
        check "$server server: ... drawn with the Chinese font" grep -qF "*fontSet: $chinese," <<<"$(font_set)"
    else
        check "$server server: ... in English alone, in characters every core font has" only_ascii
        check "$server server: ... with \"...\" for the ellipsis" grep -q "Preparing the disc\.\.\.$" <<<"$(xmessage_text)"
    fi
    # A message: such a medium, and no folder of this user's that others may not write to.
    medium "$work/stick" 644
    mkdir -p "$work/open"
    chmod 777 "$work/open"
    forget
    (cd "$work" && DISPLAY=:none XDG_CACHE_HOME="$work/open" XDG_RUNTIME_DIR="$work/open" \
        sh "$work/stick/autorun.sh" < /dev/null > "$work/out" 2>&1)
    check "$server server: a message window tells it" grep -q "cannot be started" <<<"$(xmessage_text)"
    if [ "$server" = chinese ]; then
        check "$server server: ... in Chinese too" grep -q "無法啟動" <<<"$(xmessage_text)"
    else
        check "$server server: ... in English alone, in characters every core font has" only_ascii
    fi
done

finish
