# Shared by the shell tests: check <description> <command...> runs the command and counts it as
# passed or failed; finish prints the closing line and gives the exit status.
failures=0
passes=0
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
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# start_virtual_display [Xvfb option...]: starts Xvfb on a display nobody uses, waits until it
# answers, exports DISPLAY, and adds Xvfb to the pids that the caller stops. Needs $work. The server
# does not reset when its last client leaves, so a program started right after another one ended
# can connect. Options given (a white root, another screen size) go to Xvfb.
start_virtual_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n 1 "$work/display")"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
}

# window_named <name> [tries]: prints the id of the first window with that name, waiting for it up
# to <tries> times 50 ms (100 by default); prints nothing when none appears.
window_named() {
    local id=""
    for _ in $(seq "${2:-100}"); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.05
    done
    printf '%s' "$id"
}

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

# wait_for_exit <pid>: waits up to 5 s for that child of the script to end; sets status to its
# exit status, or to "timeout".
wait_for_exit() {
    status=timeout
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return 0
        fi
        sleep 0.05
    done
}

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
