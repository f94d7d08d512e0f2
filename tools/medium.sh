#!/usr/bin/env bash
# Makes the medium: builds the launcher for release and lays out build/medium/, a folder to copy
# to the root of a disc or stick (see packaging/make-medium.sh for what it holds).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target medium -j"$(nproc)"
echo "The medium: $(pwd)/build/medium ($(du -sh build/medium | cut -f1)); copy its contents to the root of a disc or stick."
