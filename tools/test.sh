#!/usr/bin/env bash
# Builds the launcher and every test with warnings as errors and runs the tests; then builds
# the unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them once
# more (the code that parses and decodes, where the sanitizers find faults; the end-to-end, medium
# and differential tests run once, in the plain build, and the sanitizer build makes only what the
# unit tests run); then builds the Windows launcher with mingw-w64 and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}" "${ACCESSIBILITY_PACKAGES[@]}" \
    "${INPUT_METHOD_PACKAGES[@]}" "${VIEWER_TEST_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
    "${WINDOWS_PACKAGES[@]}"
jobs=$(nproc)

# The Windows launcher is built first, so that the medium of the Linux build carries it too.
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_WERROR=ON >/dev/null
cmake --build build-win32 --target Launcher systempack -j"$jobs"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_WERROR=ON \
    -DLAUNCHER_WINDOWS_BUILD="$(pwd)/build-win32" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "Again with AddressSanitizer and UndefinedBehaviorSanitizer:"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLAUNCHER_SANITIZE=ON -DLAUNCHER_WERROR=ON >/dev/null
cmake --build build-asan --target unit_tests -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

echo "The Windows launcher, built with mingw-w64 and tested under Wine:"
cmake --build build-win32 -j"$jobs"
ctest --test-dir build-win32 --output-on-failure -j"$jobs"
