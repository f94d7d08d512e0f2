#!/usr/bin/env bash
# The medium on a virtual display: autorun.sh started from another folder must run the launcher
# with the medium as its program folder and with the medium's own libraries, plugins and font,
# also where the medium may not run programs, and never a program someone else could have placed
# where the copy goes. What autorun.sh shows in windows is read from a stand-in for zenity, first
# on PATH. (tests/viewer_systems_test.sh tries the same medium on systems that have none of the
# build's packages.)
#
#   medium_test.sh <medium folder> [<deny_exec program>]
set -uo pipefail
source "$(dirname "$0")/checks.sh"
medium=$1
start_order="$(dirname "$0")/../packaging/medium-start-order.txt"
deny_exec=${2:-}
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

# The stand-in for zenity records each window: its kind ("error", "progress") last, so that a kind
# found means its text is there; a progress window also records "closed" when its input has ended.
mkdir -p "$work/bin"
cat > "$work/bin/zenity" <<'SCRIPT'
#!/bin/sh
record=$0.$$
for argument in "$@"; do
    case $argument in
        --text=*) printf '%s\n' "${argument#--text=}" > "$record.text" ;;
    esac
done
case " $* " in
    *" --progress "*) echo progress > "$record.kind"; cat > /dev/null; echo closed >> "$record.kind" ;;
    *" --error "*) echo error > "$record.kind" ;;
esac
SCRIPT
chmod +x "$work/bin/zenity"
export PATH=$work/bin:$PATH
forget_windows() { rm -f "$work/bin/zenity."*; }
windows() { cat "$work/bin/zenity."*.kind 2>/dev/null | tr '\n' ' '; } # the kinds shown, in a line
window_text() { cat "$work/bin/zenity."*.text 2>/dev/null; } # what they said
said() { grep -q -- "$1" <<<"$(window_text)"; } # said <pattern>: a line of a window matches
# wrapped <width>: every line of the window text is at most that many characters long
wrapped() {
    local line
    while IFS= read -r line; do
        [ "$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -m)" -le "$1" ] || return 1
    done < <(window_text)
}

lay_out() { # lay_out <folder>: the medium with settings that name the recording player
    mkdir -p "$1"
    cp -r "$medium/." "$1/"
    printf '[Frame]\r\nFrameName=Medium\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nWMP_Path=%s\r\n' \
        "$work/player.sh" > "$1/Launcher.ini"
    printf 'movie' > "$1/movie.avi"
}

# play_from <medium folder> [<command> ...]: runs its autorun.sh from elsewhere (through the
# command, as in "env A=B", when one is given) and clicks WMP; what it says goes to autorun.log.
play_from() {
    local folder=$1
    shift
    rm -f "$work/player.sh.out"
    forget_windows
    (cd "$work/elsewhere" && exec "$@" sh "$folder/autorun.sh" >"$work/autorun.log" 2>&1) &
    local script=$!
    pids+=("$script")
    local window
    window=$(window_named "Corvale DivX Launcher" 10)
    [ -n "$window" ] || return 1
    local launcher
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
    # The window font (or its subset) is mapped once the first texts are drawn.
    wait_until 5 grep -qE 'wqy-microhei(-subset)?\.ttc$' "/proc/$launcher/maps"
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
check "... and the subset of its font, not the system's copy of it" maps "$work/disc" wqy-microhei-subset.ttc
check "... and not the full font, which the first paint does not need" bash -c "! grep -q 'wqy-microhei.ttc\$' '$work/maps'"

# start_window <medium folder>: runs its autorun.sh from elsewhere; sets window and launcher.
start_window() {
    (cd "$work/elsewhere" && exec sh "$1/autorun.sh" >/dev/null 2>&1) &
    pids+=($!)
    window=$(window_named "Corvale DivX Launcher" 200)
    launcher=$(xdotool getwindowpid "$window" 2>/dev/null)
}
stop_window() {
    [ -n "${launcher:-}" ] && kill "$launcher" 2>/dev/null && wait_until 5 has_ended "$launcher"
    return 0
}

# The window looks the same with the subset as with the full font. The title scrolls once a
# second, so each pair of pictures is taken right after the map, and taken again if a tick fell
# between them.
shot() { # shot <medium folder> <png>: the launcher's window right after it maps
    start_window "$1"
    [ -n "$window" ] && import -window "$window" "$2" 2>/dev/null
    stop_window
}
same_shots() { # a pair of pictures, one with the subset and one with the full font, is the same
    shot "$work/disc" "$work/subset.png" && shot "$work/full" "$work/full.png" &&
        [ "$(convert "$work/subset.png" rgb:- | md5sum)" = "$(convert "$work/full.png" rgb:- | md5sum)" ]
}
same_window_with_and_without_subset() {
    lay_out "$work/full"
    rm "$work/full/wqy-microhei-subset.ttc"
    wait_until 60 same_shots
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
    full_font_mapped() {
        awk '{ print $6 }' "/proc/$launcher/maps" > "$work/maps" && maps "$work/retitled" wqy-microhei.ttc
    }
    wait_until 5 full_font_mapped
    local status=$?
    stop_window
    [ "$status" -eq 0 ] && ! maps "$work/retitled" wqy-microhei-subset.ttc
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
    # Ending the tracer writes out its trace; the launcher goes on without it.
    kill "$traced" 2>/dev/null
    wait_until 5 has_ended "$traced"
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
    # The sanitizers' runtimes are on the medium of a sanitizer build only.
    missing=$(grep -v '^[[:space:]]*\(#\|$\)' "$start_order" | sed 's/[[:space:]]*#.*//' |
        grep -vxF -f - "$work/read" | grep -v '^lib/lib\(asan\|ubsan\)\.so')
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
check "the first start shows that the disc is being prepared, and ends it ($(windows))" \
    test "$(windows)" = "progress closed "
check "... in Chinese" said "^正在準備光碟…$"
check "... and in English" said "^Preparing the disc…$"
check "... and says so on the terminal" grep -q "正在準備光碟" "$work/autorun.log"
play_from "$work/stick"
check "a later start copies nothing and shows no window ($(windows))" test -z "$(windows)"
key=$(basename "$(find "$work/cache/movie-launcher" -mindepth 1 -maxdepth 1 -type d)")

# A first start stopped while it copies (the viewer's session ends) leaves no half copy: the
# copy is held up by a cp that copies and then waits, so the stop lands in the middle of it.
lay_out "$work/stick3"
chmod -x "$work/stick3/Launcher"
mkdir -p "$work/slow-cp"
printf '#!/bin/sh\n/bin/cp "$@" && touch "%s" && exec sleep 30\n' "$work/copying" >"$work/slow-cp/cp"
chmod +x "$work/slow-cp/cp"
(cd "$work/elsewhere" && XDG_CACHE_HOME=$work/cache3 PATH=$work/slow-cp:$PATH \
    exec setsid sh "$work/stick3/autorun.sh" >"$work/autorun.log" 2>&1) &
stopped=$!
pids+=("$stopped")
wait_until 30 test -e "$work/copying"
check "a first start stopped while it copies has begun its copy" \
    test -n "$(find "$work/cache3/movie-launcher" -name '.new.*')"
kill -TERM -- "-$stopped"
wait "$stopped"
no_half_copy() { test -z "$(find "$work/cache3" -name '.new.*')"; }
check "... and leaves no half copy behind" wait_until 10 no_half_copy
check "... nor a copy taken for whole" test -z "$(find "$work/cache3" -name .complete)"

# A program planted where the copy would go, by another user or in a folder others may write to,
# is never run: the cache folder is taken from the shared temporary folder here (the user's own
# cache cannot be made, and there is no runtime folder).
planted() { # planted <owner> <mode>: a shared folder with a copy of this medium that is no copy
    rm -rf "$work/shared"
    mkdir -p "$work/shared/movie-launcher-$(id -u)/$key"
    chmod 1777 "$work/shared"
    printf '#!/bin/sh\ntouch "%s"\n' "$work/planted.ran" > "$work/shared/movie-launcher-$(id -u)/$key/Launcher"
    touch "$work/shared/movie-launcher-$(id -u)/$key/.complete"
    chmod 777 "$work/shared/movie-launcher-$(id -u)/$key/Launcher"
    chmod "$2" "$work/shared/movie-launcher-$(id -u)" "$work/shared/movie-launcher-$(id -u)/$key"
    chown -R "$1" "$work/shared/movie-launcher-$(id -u)"
}
start_with_planted() {
    rm -f "$work/planted.ran"
    forget_windows
    (cd "$work/elsewhere" && env -u XDG_RUNTIME_DIR XDG_CACHE_HOME="$work/player.sh" \
        TMPDIR="$work/shared" sh "$work/stick/autorun.sh" >"$work/autorun.log" 2>&1)
}
cases=("$(id -u) 777 a folder that everyone may write to")
[ "$(id -u)" -eq 0 ] && cases+=("65534 700 a folder of another user")
for entry in "${cases[@]}"; do
    read -r owner mode what <<<"$entry"
    planted "$owner" "$mode"
    start_with_planted
    status=$?
    check "a program planted in $what is not run" test ! -e "$work/planted.ran"
    check "... and the launcher is not started (status $status)" test "$status" -eq 1
    check "... which is said in Chinese" said "^無法啟動此影片的啟動程式"
    check "... and in English" said "^The movie's launcher cannot be started"
done

# A medium whose mount says that the launcher may run and then refuses to run it (a FUSE mount
# that checks no permissions): the launcher runs from a copy.
if [ -n "$deny_exec" ] && "$deny_exec" "$work/elsewhere" -- true; then
    lay_out "$work/fuse"
    mkdir -p "$work/cache"
    check "where the mount refuses to run the launcher it says may run, the launcher still starts" \
        play_from "$work/fuse" "$deny_exec" "$work/fuse" --
    check "... from a copy" grep -q "^$work/cache/.*/lib/libQt6Core.so.6\$" "$work/maps"
    check "... and its settings are the medium's" \
        test "$(sed -n 3p "$work/player.sh.out")" = "$work/fuse/Launcher.ini"

    # A kept copy in a cache folder that no longer may run programs goes, and another is made.
    kept=$(grep -o "^$work/cache/movie-launcher/[^/]*" "$work/maps" | head -n 1)
    check "where the kept copy may no longer run, the launcher still starts" \
        play_from "$work/fuse" "$deny_exec" "$work/fuse" "$work/cache" --
    check "... from a copy in the runtime folder" grep -q "^$work/runtime/movie-launcher/.*/lib/libQt6Core.so.6\$" "$work/maps"
    check "... and the copy that could not run is gone" test ! -e "$kept"

    # No folder that may run programs for a copy: the viewer is told, in Chinese and English,
    # on lines that fit the screen, and nothing is left behind.
    lay_out "$work/stick2"
    chmod -x "$work/stick2/Launcher"
    forget_windows
    (cd "$work/elsewhere" && "$deny_exec" "$work/cache" "$work/runtime" -- \
        sh "$work/stick2/autorun.sh" >"$work/autorun.log" 2>&1)
    status=$?
    check "with no folder that may run a copy, the launcher is not started (status $status)" test "$status" -eq 1
    check "... which is said in a window ($(windows))" test "$(windows)" = "error "
    check "... in Chinese" said "^無法啟動此影片的啟動程式：這片光碟或隨身碟不允許執行程式"
    check "... naming the cache folder" grep -q "（$work/cache）" <<<"$(window_text | tr -d '\n')"
    check "... and in English" said "^The movie's launcher cannot be started: this medium may not"
    check "... on lines of at most 60 characters" wrapped 60
    check "... and on the terminal" grep -q "無法啟動此影片的啟動程式" "$work/autorun.log"
    check "... and no copy is left behind" \
        test -z "$(find "$work/cache" "$work/runtime" -name Launcher -newer "$work/stick2/autorun.sh")"
else
    skip "no Landlock here: a mount that refuses to run programs it says may run is not tried"
fi

# A medium mounted noexec, where the kernel refuses to run anything from it.
mkdir -p "$work/noexec"
if mount -t tmpfs -o noexec,size=256m tmpfs "$work/noexec" 2>/dev/null; then
    mounted=$work/noexec
    lay_out "$work/noexec/disc"
    check "on a noexec mount the launcher still starts" play_from "$work/noexec/disc"
    check "its settings are the medium's" \
        test "$(sed -n 3p "$work/player.sh.out")" = "$work/noexec/disc/Launcher.ini"

    # As a FAT stick mounted noexec on a system whose cache and runtime folders may not run
    # programs either.
    mkdir -p "$work/noexec/cache" "$work/noexec/runtime"
    chmod 700 "$work/noexec/runtime"
    forget_windows
    (cd "$work/elsewhere" && XDG_CACHE_HOME=$work/noexec/cache XDG_RUNTIME_DIR=$work/noexec/runtime \
        sh "$work/noexec/disc/autorun.sh" >"$work/autorun.log" 2>&1)
    status=$?
    check "on a noexec mount with no folder that may run a copy, the launcher is not started (status $status)" \
        test "$status" -eq 1
    check "... which is said in Chinese" said "^無法啟動此影片的啟動程式"
    check "... and in English" said "^The movie's launcher cannot be started"
    check "... and no copy is left behind" test -z "$(find "$work/noexec/cache" "$work/noexec/runtime" -name Launcher)"
else
    skip "no noexec mount can be made here (not root): a medium that may not run programs is not tried"
fi

finish
