#!/usr/bin/env bash
# Makes the medium: builds the Linux and the Windows launcher for release and lays out
# build/medium/, a folder to copy to the root of a disc or stick (see packaging/make-medium.sh for
# what it holds), and the medium kit without the demo, build/movie-launcher-kit.zip.
#
#   bash tools/medium.sh [--iso]
#
# With --iso it also writes build/medium.iso, the medium as an ISO 9660 image laid out for the
# launcher's start (see packaging/make-iso.sh), to burn on a CD or DVD.
set -euo pipefail
iso=false
case "${1:-}" in
    --iso) iso=true ;;
    "") ;;
    *) echo "usage: bash tools/medium.sh [--iso]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

# The Windows launcher first, in its own tree: the medium carries both.
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win32 --target Launcher systempack -j"$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_WINDOWS_BUILD="$(pwd)/build-win32" >/dev/null
cmake --build build --target medium medium_kit -j"$(nproc)"
echo "The medium: $(pwd)/build/medium ($(du -sh build/medium | cut -f1)); copy its contents to the root of a disc or stick."
echo "The medium kit, without the demo, for publishers on Windows: $(pwd)/build/movie-launcher-kit.zip ($(du -h build/movie-launcher-kit.zip | cut -f1))."
if $iso; then
    bash packaging/make-iso.sh --tool build/medium_tool build/medium build/medium.iso
    echo "The disc image: $(pwd)/build/medium.iso ($(du -h build/medium.iso | cut -f1)); burn it with, for example:"
    echo "  xorriso -as cdrecord -v dev=/dev/sr0 build/medium.iso"
fi
