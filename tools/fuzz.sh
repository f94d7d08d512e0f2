#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
#
#   tools/fuzz.sh [seconds per target]     (default 60)
#
# The seeds in tests/fuzz/corpus are copied to a working corpus in build-fuzz/, so the source
# tree is not changed; a crash is written to build-fuzz/ and the script fails. Keep such an input
# as a regression case under tests/fuzz/corpus once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
seconds=${1:-60}

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_ini fuzz_jpeg fuzz_fontsubset -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
for target in ini jpeg fontsubset; do
    corpus=build-fuzz/corpus-$target
    mkdir -p "$corpus"
    cp -n tests/fuzz/corpus/$target/* "$corpus"/ 2>/dev/null || true
    echo "fuzz_$target: $seconds s"
    (cd build-fuzz && ./fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 "corpus-$target" 2>&1 | grep -E "stat::number_of_executed_units|ERROR|SUMMARY|Done" )
done
