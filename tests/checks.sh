# Shared by the shell tests: check <description> <command...> runs the command and counts it as
# passed or failed; skip <reason> notes a part that cannot run here; finish prints the closing line
# and gives the exit status: 1 when a check failed, else 77 (which CTest is told means "skipped")
# when a part was skipped, else 0.
failures=0
passes=0
skipped=0
check() {
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
        echo "ok: $what"
    else
        failures=$((failures + 1))
        echo "FAIL: $what"
    fi
}
skip() {
    skipped=$((skipped + 1))
    echo "SKIP: $1"
}
finish() {
    echo "$passes passed, $failures failed, $skipped skipped"
    [ "$failures" -eq 0 ] || return 1
    [ "$skipped" -eq 0 ] || return 77
}

# wait_until [--every <seconds>] <timeout in seconds> <command...>: runs the command until it
# succeeds, every 50 ms (or as often as given), for at most the timeout. Succeeds as soon as the
# command does; fails once the time is up. So a test neither waits longer than it must on a fast
# machine nor gives up early on a slow one. "Nothing happens" is `! wait_until 1 <it happened>`:
# the whole second is waited, and any sign of it fails the check.
wait_until() {
    local every=0.05
    if [ "$1" = --every ]; then
        every=$2
        shift 2
    fi
    local timeout=$1
    shift
    local deadline
    deadline=$(($(now_us) + $(awk -v s="$timeout" 'BEGIN { printf "%d", s * 1000000 }')))
    while :; do
        "$@" && return 0
        [ "$(now_us)" -lt "$deadline" ] || return 1
        sleep "$every"
    done
}
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; } # microseconds since the epoch, in any locale
# not_within <timeout in seconds> <command...>: the command never succeeds in that time.
not_within() { ! wait_until "$@"; }

# start_virtual_display [Xvfb option...]: starts Xvfb on a display nobody uses, waits until it
# answers, exports DISPLAY, and adds Xvfb to the pids that the caller stops. Needs $work. The server
# does not reset when its last client leaves, so a program started right after another one ended
# can connect. Options given (a white root, another screen size) go to Xvfb. A script may call it
# again for a display of another size.
start_virtual_display() {
    # The number of a display started before must not be taken for this one's: the redirection
    # below empties the file only once the background shell gets to it.
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    wait_until 10 test -s "$work/display"
    export DISPLAY=":$(head -n 1 "$work/display")"
    wait_until 5 xdpyinfo_answers
}
xdpyinfo_answers() { xdpyinfo >/dev/null 2>&1; }

# window_named <name> [timeout in seconds]: prints the id of the first window with that name,
# waiting for it up to the timeout (5 s by default); prints nothing when none appears.
window_named() {
    wait_until "${2:-5}" first_window_named "$1"
}
first_window_named() { # prints the id and succeeds when there is one
    local id
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && printf '%s' "$id"
}

# window_manager_runs: a window manager has taken the display (it announces itself on the root).
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# scratch_space: a scratch folder in $work and an empty list of started processes in pids; when
# the script exits, each of those processes is ended by its id and the folder is removed.
scratch_space() {
    work=$(mktemp -d)
    pids=()
    trap end_scratch_space EXIT
}
end_scratch_space() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}

# wait_for_exit <pid> [timeout in seconds]: waits up to 5 s (or the timeout) for that child of the
# script to end; sets status to its exit status, or to "timeout".
wait_for_exit() {
    status=timeout
    if wait_until "${2:-5}" has_ended "$1"; then
        wait "$1"
        status=$?
    fi
    return 0
}
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# pixel <png> <x> <y>: the colour there, as "r,g,b" in 0 to 255
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}
# near <r,g,b> <r,g,b> <tolerance>: the two colours are at most that far apart
near() {
    local IFS=,
    read -r r1 g1 b1 <<<"$1"
    read -r r2 g2 b2 <<<"$2"
    [ $(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) )) -le $(( $3 * $3 )) ]
}
