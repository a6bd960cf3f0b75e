#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Installs what is missing, builds Mixtrel and runs every test: unit, widget and end-to-end
# tests in a normal build, the same suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# the audio and timer tests under ThreadSanitizer, and short bounded fuzzing runs.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
"$root/scripts/deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build (warnings are errors)"
scripts/build.sh build -DMIXTREL_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" -LE 'bench|e2e'
echo "== end-to-end tests (one at a time: each plays and records sound in real time)"
ctest --test-dir build --output-on-failure -L e2e

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DMIXTREL_WERROR=ON -DMIXTREL_ASAN=ON -DMIXTREL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'bench|e2e'

echo "== ThreadSanitizer (audio and timer tests)"
scripts/build.sh build-tsan -DMIXTREL_WERROR=ON -DMIXTREL_TSAN=ON -DMIXTREL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
if ctest --test-dir build-tsan -N -L tsan | grep -q 'Total Tests: [1-9]'; then
  TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan
fi

if [ -d fuzz ] && ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  echo "== fuzzing (bounded)"
  # Only the fuzz targets are built here (not the Qt program); each fuzz test first replays
  # the inputs kept under tests/fuzz/<target>, then fuzzes for a bounded time (about 20 s).
  cmake -S . -B build-fuzz -G Ninja -DMIXTREL_FUZZ=ON -DMIXTREL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz --timeout 90
fi

echo "== all tests passed"
