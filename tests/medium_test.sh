#!/usr/bin/env bash
# The medium on a virtual display: autorun.sh started from another folder must run the launcher
# with the medium as its program folder and with the medium's own libraries, plugins and font,
# also where the medium may not run programs. (tests/viewer_systems_test.sh tries the same medium
# on systems that have none of the build's packages.)
#
#   medium_test.sh <medium folder>
set -uo pipefail
source "$(dirname "$0")/checks.sh"
medium=$1
start_order="$(dirname "$0")/../packaging/medium-start-order.txt"
work=$(mktemp -d)
pids=()
mounted=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display
mkdir -p "$work/runtime" "$work/elsewhere"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
# No session bus on the virtual display: none is started for the launcher, to outlive the test.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

# The player records where it ran and what it got; it lies outside the medium, which may not be
# able to run it.
cat > "$work/player.sh" <<'SCRIPT'
#!/bin/sh
printf '%s\n%s\n%s\n%s\n' "$PWD" "$1" "$(readlink -f Launcher.ini)" "$(readlink -f "$1")" \
    > "$0.tmp" && mv "$0.tmp" "$0.out"
SCRIPT
chmod +x "$work/player.sh"

lay_out() { # lay_out <folder>: the medium with settings that name the recording player
    mkdir -p "$1"
    cp -r "$medium/." "$1/"
    printf '[Frame]\r\nFrameName=Medium\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nWMP_Path=%s\r\n' \
        "$work/player.sh" > "$1/Launcher.ini"
    printf 'movie' > "$1/movie.avi"
}

play_from() { # play_from <medium folder>: runs its autorun.sh from elsewhere and clicks WMP
    rm -f "$work/player.sh.out"
    (cd "$work/elsewhere" && exec sh "$1/autorun.sh" >/dev/null 2>&1) &
    local script=$!
    pids+=("$script")
    local window
    window=$(window_named "Corvale DivX Launcher" 200)
    [ -n "$window" ] || return 1
    local launcher
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
    sleep 0.5
    awk '{ print $6 }' "/proc/$launcher/maps" | sort -u > "$work/maps"
    xdotool mousemove $((200 + 454)) $((130 + 176)) click 1
    for _ in $(seq 100); do [ -e "$work/player.sh.out" ] && break; sleep 0.05; done
    # The launcher is the script itself (it execs it) or the script's child (the copy it runs).
    if [ "$launcher" = "$script" ] ||
        [ "$(awk '{ print $4 }' "/proc/$launcher/stat" 2>/dev/null)" = "$script" ]; then
        kill "$launcher"
    fi
    for _ in $(seq 100); do kill -0 "$script" 2>/dev/null || break; sleep 0.05; done
    [ -e "$work/player.sh.out" ]
}

# maps <folder> <file>: the launcher that ran last had that file of the folder mapped.
maps() { grep -q "^$1/\(.*/\)\?$2\$" "$work/maps"; }

# A medium that may run programs: the launcher runs from it directly.
lay_out "$work/disc"
check "autorun.sh from another folder starts the launcher, which finds its settings" play_from "$work/disc"
check "the player runs in the medium's folder" test "$(sed -n 1p "$work/player.sh.out")" = "$work/disc"
check "the player gets the movie" test "$(sed -n 2p "$work/player.sh.out")" = "movie.avi"
check "the launcher uses the medium's Qt" maps "$work/disc" lib/libQt6Core.so.6
check "... and its platform plugin" maps "$work/disc" lib/plugins/platforms/libqxcb.so
check "... and its libjpeg" maps "$work/disc" lib/libjpeg.so.62
check "... and the subset of its font, not the system's copy of it" maps "$work/disc" wqy-microhei-subset.ttc
check "... and not the full font, which the first paint does not need" bash -c "! grep -q 'wqy-microhei.ttc\$' '$work/maps'"

# start_window <medium folder>: runs its autorun.sh from elsewhere; sets window and launcher.
start_window() {
    (cd "$work/elsewhere" && exec sh "$1/autorun.sh" >/dev/null 2>&1) &
    pids+=($!)
    window=$(window_named "Corvale DivX Launcher" 200)
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
}
stop_window() { [ -n "${launcher:-}" ] && kill "$launcher" 2>/dev/null; sleep 0.3; }

# The window looks the same with the subset as with the full font. The title scrolls once a
# second, so each pair of pictures is taken right after the map, and taken again if a tick fell
# between them.
shot() { # shot <medium folder> <png>: the launcher's window right after it maps
    start_window "$1"
    [ -n "$window" ] && import -window "$window" "$2" 2>/dev/null
    stop_window
}
same_window_with_and_without_subset() {
    lay_out "$work/full"
    rm "$work/full/wqy-microhei-subset.ttc"
    for _ in 1 2 3; do
        shot "$work/disc" "$work/subset.png" && shot "$work/full" "$work/full.png" || return 1
        [ "$(convert "$work/subset.png" rgb:- | md5sum)" = "$(convert "$work/full.png" rgb:- | md5sum)" ] &&
            return 0
    done
    return 1
}
check "the window shows the same pixels with the font's subset as with the full font" \
    same_window_with_and_without_subset

# The editor's texts may hold any character: the full font is registered before it opens.
editor_uses_full_font() {
    start_window "$work/disc"
    xdotool mousemove $((200 + 367 + 80)) $((130 + 354 + 12)) click 1
    local editor
    editor=$(window_named "INI 編輯器" 100)
    grep -q "^$work/disc/wqy-microhei.ttc\$" <(awk '{ print $6 }' "/proc/$launcher/maps")
    local status=$?
    stop_window
    [ -n "$editor" ] && [ "$status" -eq 0 ]
}
check "the full font is registered when the editor opens" editor_uses_full_font

# A message box may name a file in any characters: the full font is registered before it shows.
message_uses_full_font() {
    lay_out "$work/unplayable"
    sed -i 's|^WMP_Path=.*|WMP_Path=/nonexistent/播放器|' "$work/unplayable/Launcher.ini"
    start_window "$work/unplayable"
    xdotool mousemove $((200 + 454)) $((130 + 176)) click 1
    local box
    box=$(window_named "^Launcher\$" 100)
    grep -q "^$work/unplayable/wqy-microhei.ttc\$" <(awk '{ print $6 }' "/proc/$launcher/maps")
    local status=$?
    stop_window
    [ -n "$box" ] && [ "$status" -eq 0 ]
}
check "the full font is registered when a message box shows" message_uses_full_font

# A title the subset lacks: the full font serves the first paint.
new_title_takes_full_font() {
    lay_out "$work/retitled"
    sed -i 's/^FrameName=.*/FrameName=龍門客棧/' "$work/retitled/Launcher.ini"
    start_window "$work/retitled"
    sleep 0.3
    awk '{ print $6 }' "/proc/$launcher/maps" > "$work/maps"
    stop_window
    maps "$work/retitled" wqy-microhei.ttc && ! maps "$work/retitled" wqy-microhei-subset.ttc
}
check "a title the subset lacks is drawn from the full font" new_title_takes_full_font

# A start reads no file of the medium that the image's start order leaves out: such a file would be
# stored among the rest of the medium, a seek away.
files_read_before_map() { # files_read_before_map <medium folder>: paths relative to it, in order
    strace -f -ttt -s 4096 -e trace=openat,open,execve -o "$work/start.trace" \
        sh "$1/autorun.sh" >/dev/null 2>&1 &
    local traced=$!
    pids+=("$traced")
    window=$(window_named "Corvale DivX Launcher" 400)
    local mapped
    mapped=$(date +%s.%N)
    sleep 0.5
    kill "$traced" 2>/dev/null
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
    stop_window
    [ -n "$window" ] || return 1
    awk -v mapped="$mapped" '$2 + 0 <= mapped + 0' "$work/start.trace" | grep -v ENOENT |
        grep -o "\"$1/[^\"]*\"" | tr -d '"' | sed "s|^$1/||" | while IFS= read -r path; do
        path=$(realpath -m -s "/$path") && path=${path#/}
        [ -f "$1/$path" ] && printf '%s\n' "$path"
    done | awk '!seen[$0]++'
}
start_reads_only_listed_files() {
    files_read_before_map "$work/disc" > "$work/read" || return 1
    [ -s "$work/read" ] || return 1
    local missing
    missing=$(grep -v '^[[:space:]]*\(#\|$\)' "$start_order" | sed 's/[[:space:]]*#.*//' |
        grep -vxF -f - "$work/read")
    [ -z "$missing" ] || { echo "read before the map, missing from medium-start-order.txt: $missing"; return 1; }
}
check "a start reads no file of the medium that medium-start-order.txt lacks" start_reads_only_listed_files

# A stick whose launcher has no execute bit (FAT mounted with showexec).
lay_out "$work/stick"
chmod -x "$work/stick/Launcher"
check "without the execute bit the launcher still starts" play_from "$work/stick"
check "its settings are the stick's" test "$(sed -n 3p "$work/player.sh.out")" = "$work/stick/Launcher.ini"
check "the player runs in the stick's folder, not the copy's" \
    test "$(sed -n 1p "$work/player.sh.out")" = "$work/stick"
check "the movie resolves to the stick's" test "$(sed -n 4p "$work/player.sh.out")" = "$work/stick/movie.avi"
check "the launcher uses the libraries of its copy, and the stick's font subset" \
    bash -c "grep -q '^$work/cache/.*/lib/libQt6Core.so.6\$' '$work/maps' && grep -q '^$work/stick/wqy-microhei-subset.ttc\$' '$work/maps'"
check "the folder of each start is cleaned up afterwards" test -z "$(find "$work/cache" -name 'run.*')"
check "the copy is kept in the cache for the next start" \
    test "$(find "$work/cache/movie-launcher" -mindepth 1 -maxdepth 1 -type d | wc -l)" -eq 1

# A medium mounted noexec, where the kernel refuses to run anything from it.
mkdir -p "$work/noexec"
if mount -t tmpfs -o noexec,size=256m tmpfs "$work/noexec" 2>/dev/null; then
    mounted=$work/noexec
    lay_out "$work/noexec/disc"
    check "on a noexec mount the launcher still starts" play_from "$work/noexec/disc"
    check "its settings are the medium's" \
        test "$(sed -n 3p "$work/player.sh.out")" = "$work/noexec/disc/Launcher.ini"
else
    echo "skip: no noexec mount can be made here (not root)"
fi

finish
