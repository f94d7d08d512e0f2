#!/usr/bin/env bash
# Lays out a self-contained medium: a folder to copy to the root of a disc or stick, whose
# launcher starts on Linux desktops that have none of the build's packages.
#
#   make-medium.sh --launcher FILE --example DIR --font FILE --subsetter FILE --plugins DIR
#                  [--debug FILE] [--translation FILE] OUT
#
#   --launcher  the built launcher; the medium gets a stripped copy
#   --debug     where to keep its debug symbols (beside the build, never on the medium)
#   --example   a folder with Launcher.ini, its cover and System_Pack/, copied as the example
#   --font      the window font file (wqy-microhei.ttc)
#   --subsetter the build's font_subset tool, which writes the subset of the font that the
#               first paint reads (wqy-microhei-subset.ttc, for the example's title)
#   --plugins   Qt's plugin folder of the build
#   --translation  Qt's Traditional Chinese translation (qtbase_zh_TW.qm), put in translations/
#   OUT         the medium's folder; it is replaced once the new one is complete
#
#   --windows-launcher FILE  the Windows launcher (Launcher.exe, from the mingw-w64 build); the
#               medium then also gets a stripped copy and an autorun.inf that starts it on Windows
#   --windows-licenses DIR   the licence texts of the libjpeg-turbo built into it
#   --windows-systempack FILE  the example's system pack setup for Windows (systempack.exe, from
#               the mingw-w64 build), put in System_Pack/ beside the example's Linux one
#   --tool FILE the build's medium_tool, which writes autorun.inf with the example's title as the
#               drive's label (without it, packaging/autorun.inf is copied as it is)
#
# The medium holds, besides the example: Launcher (RPATH $ORIGIN/lib, which serves every library
# and plugin), lib/ with every shared library the launcher and its Qt plugins need beyond the base
# set that every desktop has (medium-base-libraries.txt, beside this script), lib/plugins/ with
# Qt's xcb and Wayland platform plugins, qt.conf (so the medium's Qt always uses its own plugins),
# the font and its subset, the licence texts of everything shipped in licenses/, and autorun.sh.
#
# Needs: readelf, objcopy and strip (binutils), patchelf, and dpkg-query for the licence texts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
launcher="" debug="" example="" font="" subsetter="" plugins="" translation="" out=""
windows_launcher="" windows_licenses="" windows_systempack="" labels_tool=""
while [ $# -gt 0 ]; do
    case $1 in
        --launcher) launcher=$2; shift 2 ;;
        --debug) debug=$2; shift 2 ;;
        --example) example=$2; shift 2 ;;
        --font) font=$2; shift 2 ;;
        --subsetter) subsetter=$2; shift 2 ;;
        --plugins) plugins=$2; shift 2 ;;
        --windows-launcher) windows_launcher=$2; shift 2 ;;
        --windows-licenses) windows_licenses=$2; shift 2 ;;
        --windows-systempack) windows_systempack=$2; shift 2 ;;
        --translation) translation=$2; shift 2 ;;
        --tool) labels_tool=$2; shift 2 ;;
        -*) echo "make-medium.sh: unknown option $1" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done
if [ -z "$launcher" ] || [ -z "$example" ] || [ -z "$font" ] || [ -z "$subsetter" ] ||
    [ -z "$plugins" ] || [ -z "$out" ]; then
    sed -n '5,7p' "$0" | sed 's/^# *//' >&2
    exit 2
fi
for tool in readelf objcopy strip patchelf; do
    command -v "$tool" >/dev/null || { echo "make-medium.sh: $tool is needed" >&2; exit 1; }
done

# The Qt plugins the medium carries: the X11 and Wayland platforms, what Wayland windows need
# (the xdg-shell protocol, decorations drawn by the client where the compositor draws none, and
# the EGL buffer integration: without one, Qt's Wayland plugin draws no decorations at all, so the
# editor and message boxes would have no title bar), and the input methods (compose keys, and IBus
# and Fcitx 5 for typing Chinese into the editor; the Fcitx 5 plugin is built against this exact
# Qt version, Debian's fcitx5-frontend-qt6 for qt6-base 6.4.2, so the build's copy is the one that
# matches the medium's Qt).
qt_plugins="platforms/libqxcb.so platforms/libqwayland-generic.so
    wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so
    wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
    platforminputcontexts/libibusplatforminputcontextplugin.so
    platforminputcontexts/libfcitx5platforminputcontextplugin.so"

base=$(grep -v '^#' "$here/medium-base-libraries.txt" | awk 'NF { print $1 }')
is_base() { grep -qxF "$1" <<<"$base"; }

# Built beside the medium and swapped in at the end: a build that fails leaves the medium as it was.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$out.new.XXXXXX") && chmod 755 "$staging"
trap 'rm -rf "$staging" "$staging.old"' EXIT
mkdir -p "$staging/lib/plugins" "$staging/licenses" "$staging/System_Pack"

# The launcher, stripped; its debug symbols stay in the build tree, linked by name.
if [ -n "$debug" ]; then
    objcopy --only-keep-debug "$launcher" "$debug"
    strip --strip-all -o "$staging/Launcher" "$launcher"
    objcopy --add-gnu-debuglink="$debug" "$staging/Launcher"
else
    strip --strip-all -o "$staging/Launcher" "$launcher"
fi
chmod 755 "$staging/Launcher"
# The launcher's DT_RPATH (not RUNPATH) is the loader's path for every library and plugin of the
# process, so nothing else on the medium needs one. Giving each library a path of its own made
# patchelf move the library's string table to its end: one more place a start reads from, 2.5 MB
# and three seeks more from a CD.
patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$staging/Launcher"
# no_own_path <elf>: takes away a library's own search path (none of Debian's have one), which
# would hide the launcher's from the libraries it loads.
no_own_path() {
    if readelf -d "$1" | grep -qE '\((RPATH|RUNPATH)\)'; then patchelf --remove-rpath "$1"; fi
}

for plugin in $qt_plugins; do
    mkdir -p "$staging/lib/plugins/$(dirname "$plugin")"
    cp "$plugins/$plugin" "$staging/lib/plugins/$plugin"
    strip --strip-unneeded "$staging/lib/plugins/$plugin"
    no_own_path "$staging/lib/plugins/$plugin"
done

# Every library needed beyond the base, followed from the launcher and the plugins through what
# each copied library needs in turn. Where a library lives is what the build machine's loader
# finds for it.
declare -A where=() copied=()
resolve_all() { # resolve_all <elf>: learns where the loader finds each library the file needs
    local line name path
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]*([^[:space:]]+)\ =\>\ (/[^[:space:]]+) ]] || continue
        name=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
        [ -n "${where[$name]:-}" ] || where[$name]=$path
    done < <(ldd "$1")
}
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
queue=("$launcher")
for plugin in $qt_plugins; do queue+=("$plugins/$plugin"); done
for elf in "${queue[@]}"; do resolve_all "$elf"; done
while [ ${#queue[@]} -gt 0 ]; do
    elf=${queue[0]}
    queue=("${queue[@]:1}")
    for name in $(needed "$elf"); do
        is_base "$name" && continue
        [ -n "${copied[$name]:-}" ] && continue
        path=${where[$name]:-}
        if [ -z "$path" ]; then
            echo "make-medium.sh: $elf needs $name, which this machine's loader does not find" >&2
            exit 1
        fi
        cp -L "$path" "$staging/lib/$name"
        chmod 644 "$staging/lib/$name"
        strip --strip-unneeded "$staging/lib/$name"
        no_own_path "$staging/lib/$name"
        copied[$name]=$path
        queue+=("$path")
    done
done

# Qt finds its plugins beside the medium's launcher, never through the paths built into the
# build machine's Qt (which a viewer may have too, in another version).
printf '[Paths]\nPrefix=.\nPlugins=lib/plugins\n' > "$staging/qt.conf"

cp "$font" "$staging/$(basename "$font")"
# Qt's own texts (the file dialog's, the message boxes' buttons) in the windows' language.
if [ -n "$translation" ]; then
    mkdir -p "$staging/translations"
    cp "$translation" "$staging/translations/"
fi
cp "$example/Launcher.ini" "$example/cover.jpg" "$staging/"
# The example's movie, where it has one, so that its buttons play something.
[ -f "$example/movie.avi" ] && cp "$example/movie.avi" "$staging/"
# The example's system pack setup: systempack for Linux and systempack.exe for Windows (an
# example may hold only the latter, which the Linux launcher then runs).
for setup in systempack systempack.exe; do
    if [ -f "$example/System_Pack/$setup" ]; then
        cp "$example/System_Pack/$setup" "$staging/System_Pack/"
        chmod 755 "$staging/System_Pack/$setup"
    fi
done
cp "$here/autorun.sh" "$staging/autorun.sh"
chmod 755 "$staging/autorun.sh"

# The Windows launcher beside the Linux one: the same settings, cover, movie and font serve both.
# Windows' AutoPlay reads autorun.inf from a disc's root: what to start, its icon and the label.
if [ -n "$windows_launcher" ]; then
    x86_64-w64-mingw32-strip --strip-all -o "$staging/Launcher.exe" "$windows_launcher"
    if [ -n "$windows_systempack" ]; then
        # As built (stripped already): the demo's installed copy is the same file.
        cp "$windows_systempack" "$staging/System_Pack/systempack.exe"
        chmod 755 "$staging/System_Pack/systempack.exe"
    fi
    if [ -n "$labels_tool" ]; then
        "$labels_tool" autorun "$staging/Launcher.ini" "$staging/autorun.inf"
        chmod 644 "$staging/autorun.inf"
    else
        cp "$here/autorun.inf" "$staging/autorun.inf"
    fi
fi

# The subset of the font that the first paint reads: the window texts and the example's title. The
# editor writes it anew when it saves another title; the full font serves until then.
"$subsetter" "$font" "$staging/Launcher.ini" "$staging/wqy-microhei-subset.ttc" >/dev/null

# What a viewer's system needs at least: the newest C library and C++ runtime versions that
# anything on the medium asks for. autorun.sh reads it to explain a system that is too old.
newest() { # newest <prefix>: the highest version of that symbol version family on the medium
    find "$staging/Launcher" "$staging/lib" -type f \( -name Launcher -o -name '*.so*' \) \
        -exec readelf -V --wide {} + 2>/dev/null | grep -o "Name: $1[0-9.]*" | sed "s/Name: $1//" |
        sort -t. -k1,1n -k2,2n -k3,3n -u | tail -n 1
}
{
    echo "glibc $(newest GLIBC_)"
    echo "libstdc++ $(newest GLIBCXX_)"
} > "$staging/lib/system-needs"

# The licence texts: the Debian copyright file of each package a shipped file comes from, with
# the full texts of the common licences they name.
{
    echo "These files ship with the movie launcher on this medium. Each is covered by the licence"
    echo "in the file of its package in this folder; common licences are here in full."
    echo
    echo "The Qt libraries are used under the GNU Lesser General Public License version 3. They are"
    echo "separate files in lib/ and may be replaced by compatible builds of the same Qt version;"
    echo "the launcher loads whatever lies there. Their source is available from https://download.qt.io"
    echo "and from Debian (https://sources.debian.org), as is the source of every other library here."
    echo
    echo "The font wqy-microhei.ttc (WenQuanYi Micro Hei), and wqy-microhei-subset.ttc, a part of it"
    echo "cut by the launcher, are used under the Apache License 2.0, one of the two licences its"
    echo "authors offer (see fonts-wqy-microhei.copyright and Apache-2.0.txt)."
    echo
    if [ -n "$windows_launcher" ]; then
        echo "Launcher.exe, the launcher for Windows, holds libjpeg-turbo (see libjpeg-turbo-windows/:"
        echo "README.ijg and LICENSE.md), zlib (libz-mingw-w64.copyright) and the mingw-w64 runtime"
        echo "with GCC's C++ library (mingw-w64-x86-64-dev.copyright, gcc-mingw-w64-base.copyright)."
        echo
    fi
    printf '%-60s %s\n' File "Source package (and its .copyright file here)"
} > "$staging/licenses/README.txt"
if [ -n "$windows_launcher" ]; then
    mkdir -p "$staging/licenses/libjpeg-turbo-windows"
    [ -n "$windows_licenses" ] && cp "$windows_licenses/README.ijg" "$windows_licenses/LICENSE.md" \
        "$staging/licenses/libjpeg-turbo-windows/"
    for package in libz-mingw-w64 mingw-w64-x86-64-dev gcc-mingw-w64-base; do
        cp -L "/usr/share/doc/$package/copyright" "$staging/licenses/$package.copyright"
    done
fi
# Which package each shipped file comes from, asked of dpkg once for all of them; the copyright
# file is the source package's, so libraries built together share one.
shipped=()  # pairs: name on the medium, file on this machine
for name in $(printf '%s\n' "${!copied[@]}" | sort); do shipped+=("lib/$name" "$(readlink -f "${copied[$name]}")"); done
for plugin in $qt_plugins; do shipped+=("lib/plugins/$plugin" "$(readlink -f "$plugins/$plugin")"); done
shipped+=("$(basename "$font")" "$(readlink -f "$font")")
[ -n "$translation" ] &&
    shipped+=("translations/$(basename "$translation")" "$(readlink -f "$translation")")
declare -A owner=()
paths=()
for ((i = 1; i < ${#shipped[@]}; i += 2)); do paths+=("${shipped[i]}" "${shipped[i]#/usr}"); done
while IFS= read -r line; do
    package=${line%%: *} file=${line#*: }
    package=${package%%:*}  # without the architecture
    owner[$file]=$package
    owner[/usr$file]=${owner[/usr$file]:-$package}
done < <(dpkg-query -S "${paths[@]}" 2>/dev/null)
for ((i = 0; i < ${#shipped[@]}; i += 2)); do
    name=${shipped[i]} file=${shipped[i + 1]}
    package=${owner[$file]:-}
    if [ -z "$package" ]; then
        echo "make-medium.sh: no package owns $file, so its licence is unknown" >&2
        exit 1
    fi
    source=$(dpkg-query -W -f='${source:Package}' "$package")
    printf '%-60s %s\n' "$name" "$source" >> "$staging/licenses/README.txt"
    copyright=/usr/share/doc/$package/copyright
    if [ ! -f "$copyright" ]; then
        echo "make-medium.sh: $copyright is missing" >&2
        exit 1
    fi
    cp -L "$copyright" "$staging/licenses/$source.copyright"
done
for text in /usr/share/common-licenses/*; do
    [ -L "$text" ] && continue  # the unversioned names lead to a versioned text
    name=$(basename "$text")
    if grep -qE "common-licenses/$name([^.0-9-]|\$)" "$staging"/licenses/*.copyright; then
        cp -L "$text" "$staging/licenses/$name.txt"
    fi
done

# The digest of everything that autorun.sh copies from a medium that may not run programs: the
# copies are kept under this name, so a medium made anew never finds the copy of an older one.
(cd "$staging" && find Launcher lib qt.conf "$(basename "$font")" -type f -print0 | sort -z |
    xargs -0 sha256sum | sha256sum | cut -d' ' -f1) > "$staging/lib/medium-id"

[ ! -e "$out" ] || mv -T "$out" "$staging.old"
mv -T "$staging" "$out"
