#!/usr/bin/env bash
# What the title costs, for titles of 5, 500 and 5,000 characters: the instructions the launcher
# runs from its start until its window has painted (valgrind's callgrind, which the load of the
# machine does not disturb), the instructions of one tick of the marquee (counted over the ticks of
# some seconds, divided by the calls of the tick's handler), and the peak memory of a run without
# valgrind (VmHWM, median of three). Each launcher runs from a folder of its own with the window
# font and the font subset for its title beside it, as on the medium, on a virtual display.
#
#   bash tools/bench_title.sh [--launcher build/Launcher] [--baseline <launcher>] [--seconds S]
#
# Needs valgrind, Xvfb and xdotool (installed through tools/packages.sh when missing); run from the
# source folder after building (the font subset is written by build/font_subset).
# BENCH_TITLE_LENGTHS="5000" measures other lengths; BENCH_TITLE_KEEP=1 keeps the scratch folder
# with callgrind's files, for callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."
launchers=(build/Launcher)
names=(launcher)
seconds=12
while [ $# -gt 0 ]; do
    case $1 in
    --launcher) launchers[0]=$2; shift 2 ;;
    --baseline) launchers+=("$2"); names+=(baseline); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "usage: bench_title.sh [--launcher <launcher>] [--baseline <launcher>] [--seconds S]" >&2
       exit 2 ;;
    esac
done
source tools/packages.sh
ensure_packages "${BENCH_PACKAGES[@]}"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "${BENCH_TITLE_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
# No session bus: the launcher would otherwise have one started that outlives this script.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" QT_QPA_PLATFORM=xcb

# title <characters>: the demo's title repeated (Chinese and Latin letters, blanks) to that length.
title() {
    python3 -c 'import sys
t = "星際旅程：歸途 (Starbound: The Way Home) "
n = int(sys.argv[1])
print((t * (n // len(t) + 1))[:n].strip().ljust(n, "x")[:n], end="")' "$1"
}

# folder <launcher> <characters>: a launcher's folder with a title of that length.
folder() {
    local dir=$work/$RANDOM$RANDOM
    mkdir -p "$dir"
    cp "$1" "$dir/Launcher"
    cp demo/cover.jpg "$dir/"
    cp build/wqy-microhei.ttc "$dir/"
    printf '[Frame]\r\nFrameName=%s\r\nCoverPic=cover.jpg\r\n' "$(title "$2")" > "$dir/Launcher.ini"
    build/font_subset "$dir/wqy-microhei.ttc" "$dir/Launcher.ini" "$dir/wqy-microhei-subset.ttc" >/dev/null
    printf '%s' "$dir"
}

# wait_for_window <pid> <seconds>: waits until the launcher's window maps; fails after the time.
wait_for_window() {
    local end=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$end" ]; do
        kill -0 "$1" 2>/dev/null || return 1
        xdotool search --onlyvisible --name "Corvale DivX Launcher" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# total <callgrind file>: the instructions it counts.
total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }
# ticks <callgrind file>: the calls of the marquee's tick it counts.
ticks() {
    awk '/^cfn=.*TForm1::Timer1Timer\(\)/ { grab = 1; next }
         grab && /^calls=/ { split($1, c, "="); n += c[2]; grab = 0; next }
         { grab = 0 }
         END { print n + 0 }' "$1"
}

# instructions <launcher> <characters>: prints "start per-tick" in instructions.
instructions() {
    local dir pid
    dir=$(folder "$1" "$2")
    valgrind --tool=callgrind --callgrind-out-file="$dir/cg.out" --compress-strings=no \
        --compress-pos=no "$dir/Launcher" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    if ! wait_for_window "$pid" 120; then
        echo "the launcher's window did not show within 120 s under valgrind" >&2
        exit 1
    fi
    # The first paint and the cover's follow the map; then the window only ticks.
    sleep 4
    callgrind_control -d start "$pid" >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control -d ticks "$pid" >/dev/null 2>&1
    stop "$pid"
    local start ticking count
    start=$(total "$(ls "$dir"/cg.out.*[0-9] | sort | head -n 1)")
    ticking=$(ls "$dir"/cg.out.*[0-9] | sort | sed -n 2p)
    count=$(ticks "$ticking")
    [ "$count" -gt 0 ] || { echo "no tick was counted" >&2; exit 1; }
    echo "$start $(($(total "$ticking") / count))"
}

# peak <launcher> <characters>: prints the peak memory in kB of a run without valgrind, once
# the window has painted and ticked.
peak() {
    local dir pid
    dir=$(folder "$1" "$2")
    "$dir/Launcher" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_for_window "$pid" 30 || { echo "the launcher's window did not show within 30 s" >&2; exit 1; }
    sleep 2.5
    awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
    stop "$pid"
}

median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

printf '%-9s %10s %14s %14s %14s\n' "" characters "start (M instr)" "per tick (k)" "peak (MiB)"
for i in "${!launchers[@]}"; do
    for length in ${BENCH_TITLE_LENGTHS:-5 500 5000}; do
        read -r start tick < <(instructions "${launchers[$i]}" "$length")
        memory=$(median3 "$(peak "${launchers[$i]}" "$length")" "$(peak "${launchers[$i]}" "$length")" \
            "$(peak "${launchers[$i]}" "$length")")
        awk -v n="${names[$i]}" -v l="$length" -v s="$start" -v t="$tick" -v m="$memory" \
            'BEGIN { printf "%-9s %10d %14.1f %14.1f %14.2f\n", n, l, s / 1e6, t / 1e3, m / 1024 }'
    done
done
