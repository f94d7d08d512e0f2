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
    window=$(window_named "Corvale DivX Launcher" 10)
    [ -n "$window" ] || return 1
    local launcher
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
    # The window font is mapped once the first texts are drawn.
    wait_until 5 grep -q 'wqy-microhei.ttc$' "/proc/$launcher/maps"
    awk '{ print $6 }' "/proc/$launcher/maps" | sort -u > "$work/maps"
    xdotool mousemove $((200 + 454)) $((130 + 176)) click 1
    wait_until 5 test -e "$work/player.sh.out"
    # The launcher is the script itself (it execs it) or the script's child (the copy it runs).
    if [ "$launcher" = "$script" ] ||
        [ "$(awk '{ print $4 }' "/proc/$launcher/stat" 2>/dev/null)" = "$script" ]; then
        kill "$launcher"
    fi
    wait_until 5 has_ended "$script"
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
check "... and its font, not the system's copy of it" maps "$work/disc" wqy-microhei.ttc

# A stick whose launcher has no execute bit (FAT mounted with showexec).
lay_out "$work/stick"
chmod -x "$work/stick/Launcher"
check "without the execute bit the launcher still starts" play_from "$work/stick"
check "its settings are the stick's" test "$(sed -n 3p "$work/player.sh.out")" = "$work/stick/Launcher.ini"
check "the player runs in the stick's folder, not the copy's" \
    test "$(sed -n 1p "$work/player.sh.out")" = "$work/stick"
check "the movie resolves to the stick's" test "$(sed -n 4p "$work/player.sh.out")" = "$work/stick/movie.avi"
check "the launcher uses the libraries and font of its copy" \
    bash -c "grep -q '^$work/cache/.*/lib/libQt6Core.so.6\$' '$work/maps' && grep -q '^$work/cache/.*/wqy-microhei.ttc\$' '$work/maps'"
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
    skip "no noexec mount can be made here (not root): a medium that may not run programs is not tried"
fi

finish
