#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, the film page
# fuzz target for a bounded time, and every test again under AddressSanitizer +
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if command -v clang++ >/dev/null; then
  echo "== fuzzing the film page rules for 30 seconds"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target film_page_fuzz
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  cp examples/site/files/* "$corpus"/ 2>/dev/null || true
  ./build/fuzz/film_page_fuzz -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
else
  echo "== clang++ not found: fuzzing skipped"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
  ctest --preset asan -j "$jobs"
