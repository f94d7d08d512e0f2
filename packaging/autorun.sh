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
# can neither start programs nor map libraries for running, and some mounts (FUSE file systems
# that check no permissions) say a file may run and then refuse to run it. The launcher, its
# libraries, plugins and font are then copied once into the user's cache, in a folder named after
# the medium's content, so later starts from the same medium copy nothing; a changed medium gets a
# folder of its own and never runs an older copy. Each start runs the copy from a folder beside it
# that links to everything else on the medium, so the launcher finds its settings, cover and movie
# as usual, and settings saved in its editor go to the medium's Launcher.ini.
#
# A copy is kept only in a folder that belongs to the user and that no one else may write to, nor
# any folder above it: anyone who could place a program there would have it run as the viewer.
#
# Every message is in Traditional Chinese with the English below it, on the terminal and, where
# the desktop has a way (zenity, kdialog or xmessage), in a window.

medium=$(cd "$(dirname "$0")" && pwd -P) || exit 1

# The medium's own libraries and plugins, whatever the desktop session points programs to.
unset LD_LIBRARY_PATH LD_PRELOAD QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH

title="影片啟動程式 Movie launcher"

# wrap <width>: breaks each line of its input into lines of at most that many characters, at the
# last blank or after the last Chinese punctuation mark that allows it (marked by a tab while it
# works), so that a window without wrapping of its own (xmessage) fits on the screen. Characters
# are counted where the system can (a UTF-8 locale); elsewhere the text is left as it is rather
# than cut inside a character.
wrap() {
    if [ "$(printf '中' | LC_ALL=C.UTF-8 sed 's/^.$/1/' 2>/dev/null)" != 1 ]; then
        cat
        return
    fi
    tab=$(printf '\t')
    LC_ALL=C.UTF-8 sed -e "s/[，。；：、）]/&$tab/g" -e ':a' -e "/[^\n]\{$(($1 + 1))\}/!b" \
        -e "s/\(^\|\n\)\([^\n]\{1,$1\}\)[ $tab]\([^\n]*\)$/\1\2\n\3/; ta" \
        -e "s/\(^\|\n\)\([^\n]\{$1\}\)\([^\n]\)/\1\2\n\3/; ta" | tr -d "$tab"
}

# shows_windows: a window can be shown: there is a display, and the script is not run from a
# terminal (where its lines are read).
shows_windows() {
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ ! -t 2 ]
}

# chinese_core_font: the X server's first core font with Traditional Chinese characters (a Unicode
# font made for Chinese, such as WenQuanYi's or Arphic's bitmap fonts); nothing where it has none.
# xmessage can draw only with such fonts.
chinese_core_font() {
    xlsfonts -fn '*-iso10646-1' 2>/dev/null |
        grep -iE -e '-zh[^-]*-iso10646-1$' -e 'wenquanyi|wqy|arphic|ar pl |uming|ukai|mingliu' |
        head -n 1
}

# exec_xmessage <both languages> <English> [<option>...]: becomes xmessage showing UTF-8 text,
# whatever the locale. It draws with the X server's own fonts: the Chinese goes into its window
# where the server has a font for it (drawn with that font), else the English alone, in the
# characters every core font has ("..." for "…", which a Latin-1 font shows as stray letters).
exec_xmessage() {
    font=$(chinese_core_font)
    if [ -n "$font" ]; then
        shown=$1
    else
        shown=$(printf '%s\n' "$2" | sed 's/…/.../g')
    fi
    shift 2
    exec env LC_ALL=C.UTF-8 xmessage -center -title "$title" -xrm '*international: true' \
        -xrm "*fontSet: ${font:+$font,}-*-*-medium-r-normal--*-*-*-*-*-*-*-*,*" "$@" "$shown"
}

# tell <Chinese> <English>: tells the viewer, on the terminal and, where the desktop has a way,
# in a window.
tell() {
    english=$(printf '%s\n' "$2" | wrap 60)
    text=$(printf '%s\n' "$1" | wrap 30; echo; printf '%s\n' "$english")
    printf '%s\n' "$text" >&2
    shows_windows || return 0
    if command -v zenity >/dev/null 2>&1; then
        # zenity reads its text as markup.
        markup=$(printf '%s' "$text" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
        zenity --error --no-wrap --title="$title" --text="$markup" >/dev/null 2>&1
    elif command -v kdialog >/dev/null 2>&1; then
        kdialog --title "$title" --error "$text" >/dev/null 2>&1
    elif command -v xmessage >/dev/null 2>&1; then
        (exec_xmessage "$text" "$english") >/dev/null 2>&1
    fi
}

# progress_start <private folder>: while the first copy runs, says so on the terminal and, where
# the desktop has a way, in a window. The window lasts as long as this script holds a pipe to it
# open (made in the folder): it closes on progress_end, or when the script ends whichever way.
progress_start() {
    printf '%s\n' "正在準備光碟… Preparing the disc…" >&2
    shows_windows || return 0
    for tool in zenity kdialog xmessage ""; do
        [ -z "$tool" ] && return 0
        command -v "$tool" >/dev/null 2>&1 && break
    done
    mkfifo "$1/.progress" 2>/dev/null || return 0
    english="Preparing the disc…
The first start from this disc or stick copies the launcher to this computer."
    progress="正在準備光碟…
第一次從這片光碟或隨身碟啟動時，要先把啟動程式複製到您的電腦。

$english"
    (
        window=""
        case $tool in
            zenity) # its bar moves until it reads 100 (per cent)
                zenity --progress --pulsate --no-cancel --auto-close --title="$title" \
                    --text="$progress" ;;
            kdialog) kdialog --title "$title" --msgbox "$progress" & window=$! ;;
            xmessage) exec_xmessage "$progress" "$english" -buttons "" & window=$! ;;
        esac
        # Whatever is still written is read, so that writing never fails.
        cat >/dev/null
        [ -z "$window" ] || { kill "$window" 2>/dev/null; wait "$window"; }
    ) <"$1/.progress" >/dev/null 2>&1 &
    exec 9>"$1/.progress"
    rm -f "$1/.progress"
}
progress_end() {
    { echo 100 >&9; } 2>/dev/null
    exec 9>&-
}

# Without a graphical session (over ssh, on a text console) the launcher could only end in the
# toolkit's abort. (QT_QPA_PLATFORM names another way to show it, such as a VNC server.)
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    tell "此影片的啟動程式需要圖形桌面才能顯示：請在桌面上（而不是在文字主控台或 ssh 連線中）執行 autorun.sh，或在桌面上開啟這片光碟或隨身碟。" \
        "This movie's launcher needs a graphical session to show its window: run autorun.sh on a desktop (not on a text console or over ssh), or open the disc or stick there."
    exit 1
fi

if [ "$(uname -m)" != x86_64 ]; then
    tell "此影片的啟動程式只能在 64 位元的 PC（x86-64）上執行，這部電腦是 $(uname -m)。" \
        "This movie's launcher runs on 64-bit PCs (x86-64) only; this computer is $(uname -m)."
    exit 1
fi

# can_start <folder>: asks the system's loader whether the launcher in that folder finds every
# library in a version it can use, without starting it; explains it to the viewer where not
# (status 1). Status 2: the system refuses to run programs from that folder at all.
can_start() {
    trace=$(LD_TRACE_LOADED_OBJECTS=1 "$1/Launcher" 2>&1)
    status=$?
    case $trace in
        *"version \`GLIBC"*" not found"* | *"version \`GLIBCXX"*" not found"* | *"version \`CXXABI"*" not found"*)
            glibc=$(sed -n 's/^glibc //p' "$1/lib/system-needs" 2>/dev/null)
            cxx=$(sed -n 's/^libstdc++ //p' "$1/lib/system-needs" 2>/dev/null)
            have=$(getconf GNU_LIBC_VERSION 2>/dev/null | sed 's/^glibc //')
            tell "此影片的啟動程式需要比這部電腦更新的 Linux 系統：glibc ${glibc:-2.35} 與 libstdc++ ${cxx:-3.4.30} 或更新的版本，例如 Debian 12、Ubuntu 22.04、Fedora 36 或更新的版本；這部電腦的 glibc 是 ${have:-不明的版本}。" \
                "This movie's launcher needs a newer Linux system than this one (glibc ${glibc:-2.35} and libstdc++ ${cxx:-3.4.30} or later, as in Debian 12, Ubuntu 22.04 or Fedora 36 and newer; this system has glibc ${have:-of an unknown version})."
            return 1 ;;
        *"=> not found"*)
            missing=$(printf '%s\n' "$trace" | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found.*/\1/p' | sort -u | tr '\n' ' ')
            tell "此影片的啟動程式需要桌面系統的 ${missing% }，這個系統沒有；請安裝您的發行版中提供它的套件。" \
                "This movie's launcher needs ${missing% } from the desktop, which this system lacks; install the package of your distribution that provides it."
            return 1 ;;
    esac
    # 126: the file was found but could not be run ("Permission denied").
    [ "$status" -ne 126 ] || return 2
    return 0
}

if [ -x "$medium/Launcher" ]; then
    can_start "$medium"
    case $? in
        0) exec "$medium/Launcher" ;;
        1) exit 1 ;;
    esac
    # The mount said the launcher may run, then refused to run it: the copy route, as for a
    # medium without execute permission.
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

me=$(id -u) || exit 1

# private <folder>: makes the folder where it is missing (for this user only) and prints its
# path, when it belongs to this user, every folder above it belongs to this user or to root, no
# one else may write to any of them, and none of them is a symbolic link. Others may add entries
# to a folder of root's with the sticky bit (such as /tmp), but never move or remove ours, so it
# counts as safe above ours. A folder with an access list (ls shows "+") may let others in, so it
# does not. The path is checked as written, one folder at a time from the root down, and each
# missing folder is made only once the folder it goes in has passed: a link planted by someone else
# where one of our folders goes (/tmp/movie-launcher-1000 -> the viewer's home) is never
# followed, so whatever the script makes, copies or removes in there stays in folders of its own.
private() {
    case $1 in
        /*) rest=$1 ;;
        *) rest=$(pwd -P)/$1 || return 1 ;;
    esac
    path=""
    set -f
    old_ifs=$IFS
    IFS=/
    # shellcheck disable=SC2086
    set -- $rest
    IFS=$old_ifs
    set +f
    [ $# -gt 0 ] || return 1
    checked=/
    for name in "$@"; do
        case $name in
            "" | .) continue ;;
            ..) return 1 ;;
        esac
        # The folder above has passed: the folder it holds is ours to make.
        checked_below "$checked" || return 1
        path=$path/$name
        checked=$path
        [ -e "$path" ] || [ -L "$path" ] || (umask 077 && mkdir -m 700 "$path") 2>/dev/null || return 1
    done
    checked_ours "$path" || return 1
    printf '%s\n' "$path"
}

# folder_info <folder>: sets mode and owner from ls; fails for a link, or for anything but a
# folder without an access list.
folder_info() {
    [ ! -L "$1" ] || return 1
    info=$(ls -ldn "$1" 2>/dev/null) || return 1
    set -f
    # shellcheck disable=SC2086
    set -- $info
    set +f
    mode=$1 owner=$3
    case $mode in d*) ;; *) return 1 ;; esac
    case $mode in ??????????+*) return 1 ;; esac
}

# checked_below <folder>: a folder above ours: it belongs to this user or to root, and no one else
# may write to it, unless it is root's and sticky.
checked_below() {
    folder_info "$1" || return 1
    [ "$owner" = "$me" ] || [ "$owner" = 0 ] || return 1
    case $mode in
        ?????w* | ????????w*)
            [ "$owner" = 0 ] || return 1
            case $mode in ?????????[tT]*) ;; *) return 1 ;; esac ;;
    esac
}

# checked_ours <folder>: the folder that holds the copies: it belongs to this user, and no one else
# may write to it.
checked_ours() {
    folder_info "$1" || return 1
    [ "$owner" = "$me" ] || return 1
    case $mode in ?????w* | ????????w*) return 1 ;; esac
}

# runs_programs <folder>: a program placed in the folder runs (a mount may forbid it).
runs_programs() {
    probe=$(mktemp "$1/.probe.XXXXXX") || return 1
    printf '#!/bin/sh\nexit 0\n' >"$probe" && chmod 700 "$probe" && "$probe" 2>/dev/null
    status=$?
    rm -f "$probe"
    return $status
}

# prepare <cache folder>: the medium's copy in that folder (made once, then kept); prints it.
prepare() {
    base=$(private "$1") || return 1
    target=$base/$key
    if [ ! -f "$target/.complete" ]; then
        # A folder that may not run programs gets no copy.
        runs_programs "$base" || return 1
        staging=$(mktemp -d "$base/.new.XXXXXX") || return 1
        # A start stopped while it copies (the session ends, Ctrl-C) leaves no half copy behind.
        trap 'rm -rf "$staging"; exit 130' HUP INT TERM
        progress_start "$staging"
        for name in $copied; do
            cp -R "$medium/$name" "$staging/" || { progress_end; rm -rf "$staging"; return 1; }
        done
        progress_end
        chmod 700 "$staging/Launcher" && touch "$staging/.complete" &&
            { mv -T "$staging" "$target" 2>/dev/null || [ -f "$target/.complete" ]; }
        status=$?
        rm -rf "$staging"
        trap - HUP INT TERM
        [ $status -eq 0 ] || return 1
    fi
    # Copies of other media not started for a month, and folders of copies and starts that were
    # cut short. Only names this script gives its folders go (a key is hex digits only, or decimal
    # digits where sha256sum is missing), never through a link (find -type d matches no link, and
    # rm -r removes a link inside, not what it points to): whatever else is in the folder is not
    # ours to remove.
    find "$base" -mindepth 1 -maxdepth 1 -type d \( -name '[0-9a-f]*' ! -name '*[!0-9a-f]*' \
        -mtime +30 ! -name "$key" -o -name '.new.??????' -mtime +1 \) -exec rm -rf {} + 2>/dev/null
    find "$target" -mindepth 1 -maxdepth 1 -type d -name 'run.??????' -mtime +1 -exec rm -rf {} + 2>/dev/null
    touch "$target"
    printf '%s\n' "$target"
}

copy=""
# The runtime folder is this user's alone; the shared temporary folder, where there is none, gets
# a folder named after the user, so that another user's folder there takes no one's place.
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    fallback=$XDG_RUNTIME_DIR/movie-launcher
else
    fallback=${TMPDIR:-/tmp}/movie-launcher-$me
fi
for folder in "${XDG_CACHE_HOME:-$HOME/.cache}/movie-launcher" "$fallback"; do
    candidate=$(prepare "$folder") || continue
    can_start "$candidate"
    case $? in
        0) copy=$candidate; break ;;
        1) exit 1 ;;
    esac
    # A copy that cannot run helps no one and would only take room: it goes.
    rm -rf "$candidate"
done
if [ -z "$copy" ]; then
    tell "無法啟動此影片的啟動程式：這片光碟或隨身碟不允許執行程式，而您的資料夾（${XDG_CACHE_HOME:-$HOME/.cache}）中也沒有可以執行程式、只屬於您的位置可放它的複本。" \
        "The movie's launcher cannot be started: this medium may not run programs, and no folder of yours (${XDG_CACHE_HOME:-$HOME/.cache}) takes a copy that may."
    exit 1
fi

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
