#!/bin/sh
# Starts the movie launcher from the root of this disc or stick. Desktops that follow the
# freedesktop "autostart of applications after mount" convention offer to run this file when the
# medium is mounted; it can also be run by hand from any folder: sh /media/DISC/autorun.sh
#
# The launcher brings its own libraries (lib/, found through its RUNPATH) and Qt plugins
# (qt.conf); only the base that every desktop has comes from the system. Where the system is too
# old for them, this script says so in one sentence instead of leaving a loader error.
#
# A medium mounted without execute permission (a FAT stick mounted with "showexec" or "noexec")
# can neither start programs nor map libraries for running. The launcher, its libraries, plugins
# and font are then copied once into the user's cache, in a folder named after the medium's
# content, so later starts from the same medium copy nothing; a changed medium gets a folder of
# its own and never runs an older copy. Each start runs the copy from a folder beside it that
# links to everything else on the medium, so the launcher finds its settings, cover and movie as
# usual, and settings saved in its editor go to the medium's Launcher.ini.

medium=$(cd "$(dirname "$0")" && pwd -P) || exit 1

# The medium's own libraries and plugins, whatever the desktop session points programs to.
unset LD_LIBRARY_PATH LD_PRELOAD QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH

# tell <sentence>: tells the viewer, on the terminal and, where the desktop has a way, in a window.
tell() {
    printf '%s\n' "$1" >&2
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ ! -t 2 ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --no-wrap --text="$1" >/dev/null 2>&1
        elif command -v kdialog >/dev/null 2>&1; then
            kdialog --error "$1" >/dev/null 2>&1
        elif command -v xmessage >/dev/null 2>&1; then
            xmessage -center "$1" >/dev/null 2>&1
        fi
    fi
}

if [ "$(uname -m)" != x86_64 ]; then
    tell "This movie's launcher runs on 64-bit PCs (x86-64) only; this computer is $(uname -m)."
    exit 1
fi

# can_start <folder>: asks the system's loader whether the launcher in that folder finds every
# library in a version it can use, without starting it; explains it to the viewer where not.
can_start() {
    trace=$(LD_TRACE_LOADED_OBJECTS=1 "$1/Launcher" 2>&1)
    case $trace in
        *"version \`GLIBC"*" not found"* | *"version \`GLIBCXX"*" not found"* | *"version \`CXXABI"*" not found"*)
            glibc=$(sed -n 's/^glibc //p' "$1/lib/system-needs" 2>/dev/null)
            cxx=$(sed -n 's/^libstdc++ //p' "$1/lib/system-needs" 2>/dev/null)
            have=$(getconf GNU_LIBC_VERSION 2>/dev/null | sed 's/^glibc //')
            tell "This movie's launcher needs a newer Linux system than this one (glibc ${glibc:-2.35} and libstdc++ ${cxx:-3.4.30} or later, as in Debian 12, Ubuntu 22.04 or Fedora 36 and newer; this system has glibc ${have:-of an unknown version})."
            return 1 ;;
        *"=> not found"*)
            missing=$(printf '%s\n' "$trace" | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p' | sort -u | tr '\n' ' ')
            tell "This movie's launcher needs ${missing% } from the desktop, which this system lacks; install the package of your distribution that provides it."
            return 1 ;;
    esac
    return 0
}

if [ -x "$medium/Launcher" ]; then
    can_start "$medium" || exit 1
    exec "$medium/Launcher"
fi

# The copy route. What is copied: the files that are run or mapped.
copied="Launcher lib qt.conf wqy-microhei.ttc"

# The key of this medium: the content digest written when the medium was made, with the size and
# time of every copied file, so a medium changed by hand is told apart as well.
key=$(
    {
        cat "$medium/lib/medium-id" 2>/dev/null
        cd "$medium" && ls -lnR --time-style=+%s.%N $copied 2>/dev/null || ls -lnR $copied
    } | { sha256sum 2>/dev/null || cksum; } | cut -c1-32 | tr -d ' '
) || exit 1

# prepare <cache folder>: the medium's copy in that folder (made once, then kept); prints it.
prepare() {
    target=$1/$key
    if [ ! -f "$target/.complete" ]; then
        mkdir -p "$1" || return 1
        staging=$(mktemp -d "$1/.new.XXXXXX") || return 1
        for name in $copied; do
            cp -R "$medium/$name" "$staging/" || { rm -rf "$staging"; return 1; }
        done
        chmod 700 "$staging/Launcher" && touch "$staging/.complete" &&
            { mv -T "$staging" "$target" 2>/dev/null || [ -f "$target/.complete" ]; }
        status=$?
        rm -rf "$staging"
        [ $status -eq 0 ] || return 1
    fi
    # Copies of other media not started for a month, and folders of starts that were cut short.
    find "$1" -mindepth 1 -maxdepth 1 -type d -mtime +30 ! -name "$key" -exec rm -rf {} + 2>/dev/null
    find "$target" -mindepth 1 -maxdepth 1 -type d -name 'run.*' -mtime +1 -exec rm -rf {} + 2>/dev/null
    touch "$target"
    printf '%s\n' "$target"
}

copy=""
for folder in "${XDG_CACHE_HOME:-$HOME/.cache}/movie-launcher" "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/movie-launcher"; do
    candidate=$(prepare "$folder") || continue
    # A cache folder may not allow running programs either; then the next one is tried.
    if [ -x "$candidate/Launcher" ]; then
        copy=$candidate
        break
    fi
done
if [ -z "$copy" ]; then
    tell "The movie's launcher cannot be started: this medium may not run programs, and no folder of yours (${XDG_CACHE_HOME:-$HOME/.cache}) takes a copy that may."
    exit 1
fi
can_start "$copy" || exit 1

run=$(mktemp -d "$copy/run.XXXXXX") || exit 1
trap 'rm -rf "$run"' EXIT
trap 'exit 130' HUP INT TERM
ln "$copy/Launcher" "$run/Launcher" 2>/dev/null || cp "$copy/Launcher" "$run/Launcher" || exit 1
for name in lib qt.conf wqy-microhei.ttc; do
    [ -e "$copy/$name" ] && ln -s "../$name" "$run/$name"
done
for entry in "$medium"/* "$medium"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    case " $copied " in *" $(basename "$entry") "*) continue ;; esac
    ln -s "$entry" "$run/"
done
"$run/Launcher"
