#!/usr/bin/env bash
# The medium on viewers' desktops that have none of the build's packages: minimal Debian 12 and
# Debian 13 systems with only a desktop's client libraries (X11/xcb, GL/EGL, fontconfig,
# freetype, D-Bus, xkbcommon, Wayland client, GLib) and DejaVu fonts; no Qt, no libjpeg, no ICU,
# no CJK font. In each, autorun.sh is started by an unprivileged user against this test's virtual
# display, from a medium that may run programs and from one mounted noexec. A minimal Debian 11,
# whose C library is older than the medium needs, must get a plain sentence instead of a loader
# error.
#
# The systems are built with mmdebstrap from Debian's mirror once and kept in $cache (rebuilt
# when the package list below changes); each run works on an overlay above them, so the kept
# systems stay as they were built.
#
#   viewer_systems_test.sh <medium folder>        runs the test (as root)
#   viewer_systems_test.sh --prepare              only builds the systems that are not kept yet
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
cache=${MOVIE_LAUNCHER_TEST_CACHE:-/var/cache/movie-launcher-tests}
# The Debian mirror this machine's own package sources already use (the main archive, not the
# security one), unless one is given.
configured_mirror() {
    {
        awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' /etc/apt/sources.list.d/*.sources
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; break } }' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list
    } 2>/dev/null | grep -v -- '-security' | head -n 1
}
mirror_url=${MOVIE_LAUNCHER_TEST_MIRROR:-$(configured_mirror)}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the viewer systems need root (mmdebstrap, chroot and mounts); run the tests as root"
    exit 77
fi

# What a desktop's client libraries are, in Debian's package names; the base set of the medium
# (packaging/medium-base-libraries.txt) may expect no more than these.
client_packages="libx11-6 libx11-xcb1 libxcb1 libxcb-render0 libxcb-shm0 libxcb-randr0
    libxcb-shape0 libxcb-sync1 libxcb-xfixes0 libxcb-xkb1 libegl1 libgl1 libglx0 libopengl0
    libfontconfig1 libfreetype6 libexpat1 zlib1g libdbus-1-3 libxkbcommon0 libwayland-client0
    libwayland-cursor0 libwayland-egl1 fonts-dejavu-core"
packages_for() { # packages_for <suite>
    case $1 in
        bookworm) echo $client_packages libglib2.0-0 ;;
        trixie) echo $client_packages libglib2.0-0t64 ;;
        bullseye) echo "" ;; # only the C library matters there
    esac
}

# ensure_system <suite>: prints the folder of the kept system, building it first when needed.
ensure_system() {
    local suite=$1 packages root
    packages=$(packages_for "$suite")
    root=$cache/$suite
    mkdir -p "$cache"
    (
        flock 9
        if [ -f "$root/.movie-launcher-packages" ] &&
            [ "$(cat "$root/.movie-launcher-packages")" = "$packages" ]; then
            exit 0
        fi
        echo "Building the $suite viewer system in $root (kept for later runs)" >&2
        rm -rf --one-file-system "$root.new" "$root"
        if ! mmdebstrap --quiet --variant=minbase --components=main \
            ${packages:+--include="${packages// /,}"} "$suite" "$root.new" ${mirror_url:+"$mirror_url"} >&2; then
            rm -rf --one-file-system "$root.new"
            exit 1
        fi
        echo "$packages" > "$root.new/.movie-launcher-packages"
        mv "$root.new" "$root"
    ) 9>"$cache/.lock-$suite" || return 1
    echo "$root"
}

suites="bookworm trixie bullseye"
if [ "${1:-}" = "--prepare" ]; then
    for suite in $suites; do ensure_system "$suite" >/dev/null || exit 1; done
    exit 0
fi

medium=$(cd "$1" && pwd -P) || exit 1
work=$(mktemp -d)
pids=()
mounts=()
cleanup() {
    local i
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait_until 2 has_ended "$pid"; done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null
    done
    # Nothing of the host may be reached through a mount left behind.
    if findmnt -rn -o TARGET | grep -q "^$work/"; then
        echo "FAIL: mounts left under $work; not removing it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mount_here() { # mount_here <mount arguments...> <target>: mounts and remembers it for cleanup
    mount "$@" || return 1
    mounts+=("${!#}")
}

start_virtual_display
display_number=${DISPLAY#:}
socket=/tmp/.X11-unix/X$display_number

# The player a button starts: it lives in the viewer's system, and records which system it ran in.
player_script='#!/bin/sh
{ cat /etc/debian_version; printf "%s\n%s\n" "$PWD" "$(readlink -f Launcher.ini)"; } > /tmp/player.out.tmp
mv /tmp/player.out.tmp /tmp/player.out
'

# enter <suite>: the suite's kept system under an overlay in $root, with /proc, /dev and this
# test's X socket, a home and a runtime folder for the viewer (user nobody).
enter() {
    local lower
    lower=$(ensure_system "$1") || return 1
    root=$work/$1/root
    mkdir -p "$work/$1/upper" "$work/$1/work" "$root"
    mount_here -t overlay overlay \
        -o "lowerdir=$lower,upperdir=$work/$1/upper,workdir=$work/$1/work" "$root" || return 1
    mount_here -t proc proc "$root/proc" || return 1
    mount_here --rbind /dev "$root/dev" || return 1
    mount --make-rslave "$root/dev"
    mkdir -p "$root/tmp/.X11-unix" "$root/home/viewer" "$root/run/user/65534" "$root/media"
    chmod 1777 "$root/tmp" "$root/tmp/.X11-unix"
    touch "$root$socket"
    mount_here --bind "$socket" "$root$socket" || return 1
    chown 65534:65534 "$root/home/viewer" "$root/run/user/65534"
    chmod 700 "$root/run/user/65534"
    printf '%s' "$player_script" > "$root/usr/local/bin/player"
    chmod 755 "$root/usr/local/bin/player"
}

# lay_out <folder>: the medium, with settings whose player is the system's recording player.
lay_out() {
    mkdir -p "$1"
    cp -r "$medium/." "$1/"
    printf '[Frame]\r\nFrameName=%s\r\nMoviePath=movie.avi\r\nCoverPic=cover.jpg\r\n[Player]\r\nWMP_Path=/usr/local/bin/player\r\n' \
        '星際旅程 Medium' > "$1/Launcher.ini"
    printf 'movie' > "$1/movie.avi"
}

# as_viewer <command...>: runs a command in $root as user nobody with a viewer's environment.
chroot_command=$(command -v chroot || echo /usr/sbin/chroot)
as_viewer() {
    env -i HOME=/home/viewer XDG_RUNTIME_DIR=/run/user/65534 DISPLAY=":$display_number" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        "$chroot_command" --userspec=65534:65534 "$root" "$@"
}

launcher_pid=""
# start_from <folder inside the system>: starts its autorun.sh and waits for the window; sets
# launcher_pid to the process that owns it.
start_from() {
    rm -f "$root/tmp/player.out"
    as_viewer sh "$1/autorun.sh" > "$work/autorun.log" 2>&1 &
    pids+=($!)
    local window
    launcher_pid=""
    window=$(window_named "Corvale DivX Launcher" 15)
    [ -n "$window" ] || { sed 's/^/    autorun.sh: /' "$work/autorun.log"; return 1; }
    launcher_pid=$(xdotool getwindowpid "$window" 2>/dev/null)
    [ -n "$launcher_pid" ] && pids+=("$launcher_pid")
    # The window font (or its subset) is mapped once the first texts are drawn.
    wait_until 5 grep -qE 'wqy-microhei(-subset)?\.ttc$' "/proc/$launcher_pid/maps"
}

click_player() {
    xdotool mousemove $((200 + 454)) $((130 + 176)) click 1
    wait_until 5 test -e "$root/tmp/player.out"
    [ "$(head -n 1 "$root/tmp/player.out" 2>/dev/null)" = "$(cat "$root/etc/debian_version")" ]
}

maps_under() { # maps_under <file name> <folder inside the system>
    # The kernel names the files as seen from this test's root, not the viewer's.
    grep -q " $root$2/.*$1\$" "/proc/$launcher_pid/maps" 2>/dev/null
}

stop_launcher() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    wait_until 5 has_ended "$launcher_pid"
}

leave() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
    done
    mounts=()
}

all_libraries_resolve() { # every library and plugin on the medium finds what it needs here
    local file list missing=0
    # The libraries and plugins have no search path of their own: the launcher's (its RPATH, lib/)
    # serves everything its process loads, so each is tried with that path.
    while IFS= read -r file; do
        if ! list=$(as_viewer /lib64/ld-linux-x86-64.so.2 --library-path /media/disc/lib \
            --list "${file#"$root"}" 2>&1) ||
            grep -q "not found" <<<"$list"; then
            echo "    unresolved in ${file#"$root"}:"
            sed 's/^/      /' <<<"$list"
            missing=1
        fi
    done < <(find "$root/media/disc/Launcher" "$root/media/disc/lib" -type f \( -name Launcher -o -name '*.so*' \))
    [ "$missing" -eq 0 ]
}

for suite in bookworm trixie; do
    if ! enter "$suite"; then
        check "$suite: the viewer system is built and entered" false
        leave
        continue
    fi
    check "$suite: the system has no Qt, no libjpeg and no CJK font" bash -c "
        ! ls '$root'/usr/lib/x86_64-linux-gnu/ | grep -qE '^lib(Qt6|jpeg)' &&
        ! ls -R '$root'/usr/share/fonts | grep -qi wqy"
    lay_out "$root/media/disc"
    check "$suite: every library and plugin on the medium resolves" all_libraries_resolve
    if start_from /media/disc; then
        check "$suite: the window appears" true
        check "$suite: a player button starts a program of this system" click_player
        check "$suite: ... in the medium's folder" test "$(sed -n 2p "$root/tmp/player.out")" = /media/disc
        check "$suite: the Chinese texts are drawn with the medium's font (its subset for the title)" \
            maps_under wqy-microhei-subset.ttc /media/disc
        check "$suite: the medium's own Qt is used" maps_under libQt6Core.so.6 /media/disc/lib
        check "$suite: the medium's own platform plugin is used" maps_under libqxcb.so /media/disc/lib
    else
        check "$suite: the window appears" false
    fi
    stop_launcher

    mkdir -p "$root/media/stick"
    if mount_here -t tmpfs -o noexec,size=256m tmpfs "$root/media/stick"; then
        lay_out "$root/media/stick"
        for start in first again; do
            if start_from /media/stick; then
                check "$suite: from a noexec medium ($start start) the window appears" true
                check "$suite: ... and a player button starts a program" click_player
                check "$suite: ... and the font subset is the medium's, beside its settings" \
                    maps_under wqy-microhei-subset.ttc /media/stick
                check "$suite: ... and its settings are the medium's" \
                    test "$(sed -n 3p "$root/tmp/player.out")" = /media/stick/Launcher.ini
            else
                check "$suite: from a noexec medium ($start start) the window appears" false
            fi
            stop_launcher
        done
        # A changed medium in the same place must never run the cached copy of the old one.
        printf 'changed' >> "$root/media/stick/Launcher"
        if start_from /media/stick; then
            check "$suite: a changed medium runs its own launcher, not the cached one" \
                cmp -s "/proc/$launcher_pid/exe" "$root/media/stick/Launcher"
        else
            check "$suite: a changed medium starts" false
        fi
        stop_launcher
    else
        skip "$suite: no noexec mount can be made here, so the copy route is not tried"
    fi
    leave
done

# An older system than the medium supports.
if enter bullseye; then
    lay_out "$root/media/disc"
    as_viewer sh /media/disc/autorun.sh > "$work/autorun.log" 2>&1
    status=$?
    check "bullseye: autorun.sh ends with a failure" test "$status" -ne 0
    check "bullseye: it says in one sentence that the system is too old" \
        grep -q "needs a newer Linux system" "$work/autorun.log"
    check "bullseye: ... in Chinese first" grep -q "^此影片的啟動程式需要比這部電腦更新的 Linux 系統" "$work/autorun.log"
    check "bullseye: no loader error reaches the viewer" bash -c "! grep -q 'error while loading\|not found' '$work/autorun.log'"
    sed 's/^/    autorun.sh: /' "$work/autorun.log"
    leave
else
    check "bullseye: the viewer system is built and entered" false
fi

finish
