#!/usr/bin/env bash
# Typing Chinese into the editor's title box through an input method, as a publisher on a
# Traditional Chinese desktop does it: Zhuyin (the Chewing engine) under Fcitx 5, through the Fcitx 5
# input context that the medium carries, and under IBus, through IBus's own. The medium's launcher
# runs on a virtual X display with a private session bus; what is typed is saved and read back
# from Launcher.ini. Skipped (exit 77) where the daemons or their Chewing engines are not installed.
#
#   input_method_e2e.sh <medium folder>
set -uo pipefail

# Both input methods talk to their applications over the session bus: a private one, as a desktop
# session has it.
if [ -z "${LAUNCHER_E2E_SESSION:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    LAUNCHER_E2E_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "$0")/../checks.sh"
medium=$(cd "$1" && pwd)

missing=()
for tool in dbus-run-session Xvfb xdotool fcitx5 ibus-daemon ibus; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -f /usr/share/fcitx5/inputmethod/chewing.conf ] || missing+=("fcitx5-chewing")
[ -f /usr/share/ibus/component/chewing.xml ] || missing+=("ibus-chewing")
if [ ${#missing[@]} -gt 0 ] || [ -z "${LAUNCHER_E2E_SESSION:-}" ]; then
    echo "skip: the input method test needs ${missing[*]:-a session bus (dbus-run-session)}" \
        "(tools/packages.sh INPUT_METHOD_PACKAGES)"
    exit 77
fi

scratch_space
start_virtual_display

# A home of the test's own, where each daemon finds its settings; the medium as the demo lays it
# out (its movie in place, its players the system's), so that a save asks nothing.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_RUNTIME_DIR" "$work/disc"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$medium/." "$work/disc/"
[ -f "$work/disc/movie.avi" ] || printf 'a movie' > "$work/disc/movie.avi"

# Fcitx 5 with Chewing as the input method of its one group, active in every new window.
cat > "$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
PROFILE
printf '[Behavior]\nActiveByDefault=True\nShareInputState=All\n' > "$XDG_CONFIG_HOME/fcitx5/config"

# type_title <Qt input module> <log name>: opens the editor of the medium's launcher, types 你好 in
# Zhuyin (ㄋㄧˇ ㄏㄠˇ on the standard keyboard: s u 3 c l 3, then Enter to commit) into the title
# box, saves, and sets $title to the title saved and $launcher to the launcher's id.
type_title() {
    # A title in UTF-8 keeps the file in UTF-8 when it is saved.
    printf '[Frame]\r\nFrameName=舊片名\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n' \
        > "$work/disc/Launcher.ini"
    (cd / && QT_IM_MODULE=$1 exec "$work/disc/Launcher" >"$work/$2.log" 2>&1) &
    launcher=$!
    pids+=("$launcher")
    title=""
    [ -n "$(window_named "Corvale DivX Launcher" 200)" ] || return 1
    sleep 0.5
    xdotool mousemove $((200 + 454)) $((130 + 366)) click 1
    local editor ex ey
    editor=$(window_named "INI 編輯器")
    [ -n "$editor" ] || return 1
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    ex=$X ey=$Y
    # The title box: select what it holds, so that what is typed replaces it.
    xdotool mousemove $((ex + 200)) $((ey + 283)) click --repeat 3 1
    sleep 0.5
    xdotool type --delay 120 "su3cl3"
    sleep 0.5
    xdotool key Return
    sleep 0.5
    xdotool mousemove $((ex + 176 + 64)) $((ey + 511 + 12)) click 1
    for _ in $(seq 40); do
        grep -q '^FrameName=舊片名' "$work/disc/Launcher.ini" || break
        sleep 0.1
    done
    title=$(sed -n 's/^FrameName=\(.*\)\r$/\1/p' "$work/disc/Launcher.ini")
}
# uses <file>: the launcher that ran last had that file of the medium's folder mapped.
uses() { grep -q " $work/disc/$1\$" "/proc/$launcher/maps"; }
stop_launcher() { kill "$launcher" 2>/dev/null; wait "$launcher" 2>/dev/null; }

# --- Fcitx 5 -----------------------------------------------------------------------------
fcitx5 --disable=wayland,notificationitem,notifications >"$work/fcitx5.log" 2>&1 &
fcitx=$!
pids+=("$fcitx")
# Ready once it owns its name on the bus (asked without starting a second one through the bus).
owns_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do owns_name org.fcitx.Fcitx5 && break; sleep 0.1; done
type_title fcitx fcitx-launcher
check "Zhuyin typed through Fcitx 5 reaches the title box (saved: '$title')" test "$title" = "你好"
check "... through the Fcitx 5 input context of the medium" \
    uses lib/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so
stop_launcher
kill "$fcitx" 2>/dev/null
wait "$fcitx" 2>/dev/null

# --- IBus --------------------------------------------------------------------------------
ibus-daemon --panel=disable --emoji-extension=disable --replace >"$work/ibus.log" 2>&1 &
ibus=$!
pids+=("$ibus")
engine=""
for _ in $(seq 100); do
    ibus engine chewing >/dev/null 2>&1 && engine=$(ibus engine 2>/dev/null)
    [ "$engine" = chewing ] && break
    sleep 0.1
done
check "IBus runs the Chewing engine" test "$engine" = chewing
type_title ibus ibus-launcher
check "Zhuyin typed through IBus reaches the title box (saved: '$title')" test "$title" = "你好"
check "... through the IBus input context of the medium" \
    uses lib/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so
stop_launcher
kill "$ibus" 2>/dev/null
wait "$ibus" 2>/dev/null

finish || { tail -n 20 "$work"/*.log; exit 1; }
