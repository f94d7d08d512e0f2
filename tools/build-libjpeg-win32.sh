#!/usr/bin/env bash
# Builds libjpeg-turbo for the Windows launcher from Debian's source package, statically with
# mingw-w64, and installs it into <prefix> (library, headers, its tools such as djpeg.exe, and its
# licence texts README.ijg and LICENSE.md under share/doc). Does nothing when <prefix> already
# holds the library. The Windows build's CMake configuration runs it.
#
#   build-libjpeg-win32.sh <prefix> <scratch folder> <CMake toolchain file>
#
# The source is the same release as the Linux build's libjpeg62-turbo where the mirror still has
# it, so that both launchers decode a cover to the same pixels. It comes through apt, from the
# mirror this machine already uses: a deb-src entry is derived at run time from its deb entries,
# in an apt configuration of this script's own that leaves the system's untouched.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 PREFIX SCRATCH TOOLCHAIN" >&2; exit 2; }
prefix=$1
scratch=$2
toolchain=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
if [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ]; then
    exit 0
fi

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

# --- The deb-src entries: each deb entry of the system's sources, as source ----------------
apt_dir=$scratch/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
sources=$apt_dir/sources.list.d/launcher-src.sources
: >"$sources"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: keep each whose Types has "deb", as a deb-src stanza.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file" >>"$sources"
done
list=$apt_dir/sources.list.d/launcher-src.list
: >"$list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" >>"$list"
done
if ! grep -q 'deb-src' "$sources" "$list"; then
    echo "$0: this machine's apt sources name no Debian mirror to take the source from" >&2
    exit 1
fi

apt_options=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "Debug::NoLocking=1" -o "APT::Get::Only-Source=1" -qq)
# As root apt would hand the download to its sandbox user, who may not write the scratch folder.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")
# The .list copy would repeat the .sources entries: use one of the two.
if grep -q 'deb-src' "$sources"; then
    apt_options[1]="Dir::Etc::SourceList=/dev/null"
else
    rm -f "$sources"
fi

echo "Fetching libjpeg-turbo's Debian source for the Windows build"
apt-get "${apt_options[@]}" update
linux_version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo 2>/dev/null || true)
cd "$scratch"
if [ -z "$linux_version" ] ||
    ! apt-get "${apt_options[@]}" source "libjpeg-turbo=$linux_version" >apt-source.log 2>&1; then
    apt-get "${apt_options[@]}" source libjpeg-turbo >apt-source.log 2>&1 ||
        { cat apt-source.log >&2; exit 1; }
fi
source_dir=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
[ -n "$source_dir" ] || { echo "$0: apt-get source gave no source folder" >&2; exit 1; }

# --- Build: static, x86-64, with libjpeg-turbo's SIMD code where nasm is installed ---------
simd=(-DWITH_SIMD=OFF)
if command -v nasm >/dev/null 2>&1; then
    simd=(-DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER="$(command -v nasm)")
fi
echo "Building libjpeg-turbo ($(basename "$source_dir")) with mingw-w64, ${simd[0]}"
cmake -S "$source_dir" -B "$scratch/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF "${simd[@]}" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; exit 1; }
cmake --build "$scratch/build" -j"${LAUNCHER_JOBS:-2}" >"$scratch/build.log" 2>&1 ||
    { tail -n 50 "$scratch/build.log" >&2; exit 1; }
cmake --install "$scratch/build" >/dev/null
# The licence texts that go onto the medium with Launcher.exe.
mkdir -p "$prefix/share/doc/libjpeg-turbo"
cp "$source_dir/README.ijg" "$source_dir/LICENSE.md" "$prefix/share/doc/libjpeg-turbo/"
basename "$source_dir" >"$prefix/share/doc/libjpeg-turbo/SOURCE"
rm -rf "$scratch"
echo "libjpeg-turbo for Windows installed in $prefix"
