#!/usr/bin/env bash
# Refreshes the README's pictures of the launcher and its editor (docs/*.png): builds the
# launcher and runs the end-to-end test on a virtual display, which shows the demo medium and
# takes them.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Launcher -j"$(nproc)"

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
QT_QPA_PLATFORM=xcb tests/e2e/launcher_e2e.sh build/Launcher "$shots" >"$shots/e2e.txt" || {
    cat "$shots/e2e.txt"
    echo "The end-to-end test failed; the pictures were not replaced." >&2
    exit 1
}
mkdir -p docs
cp "$shots/demo-launcher.png" docs/launcher.png
cp "$shots/demo-editor.png" docs/editor.png
echo "Refreshed docs/launcher.png and docs/editor.png."
