# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by run.sh and test.sh.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building the launcher needs, the font file and Qt's Chinese translation that ship with it,
# and what laying out the self-contained medium needs (Qt's Wayland plugins, the Fcitx 5 input
# method plugin, patchelf, binutils' strip and objcopy, and xorriso for the medium as an ISO 9660
# image).
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
                libjpeg62-turbo-dev libglib2.0-dev libicu-dev libxcb1-dev fonts-wqy-microhei
                fonts-dejavu-core qt6-translations-l10n qt6-wayland fcitx5-frontend-qt6 patchelf
                binutils xorriso)
# What the tests read the launcher's files with besides: fontTools checks the font subset, and
# fuseiso mounts the medium's disc image where the kernel has no ISO 9660 driver (also for
# bench_medium --cold, whose Xlib floor needs Xft's headers), and lintian checks the .deb.
TEST_PACKAGES=(python3-fonttools fuseiso libxft-dev lintian)
# What showing it on a virtual display and looking at it needs, and the Wayland compositor and Qt's
# Wayland plugin it is also shown with.
DISPLAY_PACKAGES=(xvfb xauth x11-utils xdotool imagemagick openbox desktop-file-utils strace
                  weston qt6-wayland)
# What reading the launcher through the accessibility bus needs, as a screen reader does: a
# private session bus, the accessibility bus with its registry, and the Python client library.
ACCESSIBILITY_PACKAGES=(dbus-daemon at-spi2-core python3-pyatspi)
# What typing Chinese into the editor through an input method is tested with: the Fcitx 5 and IBus
# daemons with their Zhuyin (Chewing) engines.
INPUT_METHOD_PACKAGES=(fcitx5 fcitx5-chewing ibus ibus-chewing)
# What the test of the medium on viewers' minimal systems needs: mmdebstrap builds them.
VIEWER_TEST_PACKAGES=(mmdebstrap)
# What building the Windows launcher and running its tests under Wine needs: mingw-w64, Debian's
# source of libjpeg-turbo (apt-get source, unpacked by dpkg-source) with nasm for its SIMD code,
# zlib for the compressed pictures, and Wine's 64-bit loader; the recorder of a window's first
# frames (built with this system's compiler and libxcb) and Python, which reads its frames.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev nasm wine wine64 xvfb
                  xdotool imagemagick fonts-wqy-microhei gcc libxcb1-dev python3)
# What the fuzz targets are built with: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What tools/bench_title.sh counts instructions with, and shows the launcher on.
BENCH_PACKAGES=(valgrind xvfb xdotool)
