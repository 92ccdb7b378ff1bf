#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: once in a normal
# build, once in the Windows build under Wine (with the comparison of both builds' output), the
# film page fuzz target for a bounded time, and every test again under AddressSanitizer +
# UndefinedBehaviorSanitizer; cpack makes the Linux and the Windows package.
set -euo pipefail
cd "$(dirname "$0")"
PWD_AT_START=$PWD

./scripts/install-deps.sh
jobs=$(nproc)

echo "== formatting of src/ and bench/"
find src bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

echo "== normal build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
echo "== the links of the pages in headless Chromium"
./scripts/test-links.sh build/default/orvandex-cli

# Root reads and writes every file, so the tests of unreadable pages and of an index folder that
# refuses writes skip themselves there; run the core's tests once more as an ordinary user when
# that user can reach the build.
as_nobody() {
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"
}
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
  (cd /tmp && as_nobody test -x "$PWD_AT_START/build/default/site_tests"); then
  echo "== core tests as the user nobody"
  for t in platform_tests store_tests catalog_tests search_tests site_tests; do
    (cd /tmp && as_nobody "$PWD_AT_START/build/default/$t" --gtest_brief=1)
  done
fi

echo "== the Linux package"
(cd build/default && cpack >/dev/null && ls orvandex_*.deb)

./scripts/test-windows.sh
./scripts/test-packages.sh

if command -v clang++ >/dev/null; then
  echo "== fuzzing the film page rules for 30 seconds"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target film_page_fuzz site_digest_fuzz
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  cp examples/site/files/* "$corpus"/ 2>/dev/null || true
  ./build/fuzz/film_page_fuzz -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus"
  echo "== fuzzing the site's digest reader for 20 seconds"
  ./build/fuzz/site_digest_fuzz -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1
else
  echo "== clang++ not found: fuzzing skipped"
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:suppressions=$PWD/scripts/asan-suppressions.txt" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt" \
  ctest --preset asan -j "$jobs"
