#!/usr/bin/env bash
# The medium layout on a virtual display: autorun.sh started from another folder must run the
# launcher with the medium as its program folder, also where the medium may not run programs.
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
export XDG_RUNTIME_DIR=$work/runtime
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
    local window=""
    for _ in $(seq 200); do
        window=$(xdotool search --name "Corvale DivX Launcher" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.05
    done
    sleep 0.5
    xdotool mousemove $((200 + 454)) $((130 + 176)) click 1
    for _ in $(seq 100); do [ -e "$work/player.sh.out" ] && break; sleep 0.05; done
    # The launcher is the script itself (it execs it) or the script's child (the copy it runs).
    local launcher=""
    [ -n "$window" ] && launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
    if [ -n "$launcher" ] && { [ "$launcher" = "$script" ] ||
                               [ "$(awk '{ print $4 }' "/proc/$launcher/stat" 2>/dev/null)" = "$script" ]; }; then
        kill "$launcher"
    fi
    for _ in $(seq 100); do kill -0 "$script" 2>/dev/null || break; sleep 0.05; done
    [ -e "$work/player.sh.out" ]
}

# A medium that may run programs: the launcher runs from it directly.
lay_out "$work/disc"
check "autorun.sh from another folder starts the launcher, which finds its settings" play_from "$work/disc"
check "the player runs in the medium's folder" test "$(sed -n 1p "$work/player.sh.out")" = "$work/disc"
check "the player gets the movie" test "$(sed -n 2p "$work/player.sh.out")" = "movie.avi"

# A stick whose launcher has no execute bit (FAT mounted with showexec).
lay_out "$work/stick"
chmod -x "$work/stick/Launcher"
check "without the execute bit the launcher still starts" play_from "$work/stick"
check "its settings are the stick's" test "$(sed -n 3p "$work/player.sh.out")" = "$work/stick/Launcher.ini"
check "the player runs in the stick's folder, not the copy's" \
    test "$(sed -n 1p "$work/player.sh.out")" = "$work/stick"
check "the movie resolves to the stick's" test "$(sed -n 4p "$work/player.sh.out")" = "$work/stick/movie.avi"
check "the copy is cleaned up afterwards" test -z "$(ls -A "$work/runtime" | grep movie-launcher)"

# A medium mounted noexec, where the kernel refuses to run anything from it.
mkdir -p "$work/noexec"
if mount -t tmpfs -o noexec,size=64m tmpfs "$work/noexec" 2>/dev/null; then
    mounted=$work/noexec
    lay_out "$work/noexec/disc"
    check "on a noexec mount the launcher still starts" play_from "$work/noexec/disc"
    check "its settings are the medium's" \
        test "$(sed -n 3p "$work/player.sh.out")" = "$work/noexec/disc/Launcher.ini"
else
    echo "skip: no noexec mount can be made here (not root)"
fi

finish
