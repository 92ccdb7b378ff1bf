#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and runs every test of that build under Wine, in a
# prefix of its own in a temporary folder and with an X server of its own (Xvfb) for the window;
# then checks that orvandex-cli.exe writes the example site byte for byte as the Linux build
# does, and makes the Windows zip. Stops exactly what it started. Expects the Linux build in
# build/default (./test.sh makes it first).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/x_server.sh
jobs=$(nproc)

scratch=$(mktemp -d)
xvfb_pid=
export WINEPREFIX=$scratch/wine-prefix
cleanup() {
  if [ -d "$WINEPREFIX" ]; then /usr/lib/wine/wineserver64 -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The static libcurl of the Windows build stays cached in the user's own cache folder.
export XDG_CACHE_HOME=${XDG_CACHE_HOME:-$HOME/.cache}
# Wine links the user's folders of a new prefix into HOME: a home of its own keeps them here.
export HOME=$scratch/home
mkdir -p "$HOME"

# An X server of its own for the windows.
start_x_server

# Runs a test program whose cases publish from the Windows build over TLS. Wine's TLS (Schannel
# over GnuTLS) now and then breaks off a handshake that the same client and server pass every
# other time ("GnuTLS error: Public key signature verification has failed."): a run that failed
# with such a line is run once more. A run that failed without one fails at once.
run_publish_tests() {
  local log=$scratch/publish-tests.log
  if "$@" 2>&1 | tee "$log"; then return 0; fi
  grep -q '^GnuTLS error: ' "$log" || return 1
  echo "test-windows: Wine's TLS broke off a handshake (above); the same tests run once more"
  "$@"
}

echo "== Windows build (mingw-w64)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "== Windows tests under Wine"
# The new prefix boots, and its first window brings up Wine's desktop, before the tests start
# side by side: many programs that start at once in a prefix that is still coming up can die
# before they print anything. The warm-up's own result does not count; ctest runs the test again.
cmake/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
cmake/wine-run.sh build/windows/src/win32/window_tests.exe \
  --gtest_filter=Form1Win32Test.WindowHasTheCaptionAFixedBorderAndOnlyTheCloseBox \
  >/dev/null 2>&1 || true
ctest --preset windows -j "$jobs"

echo "== the Windows command line publishes to the loopback servers"
# The Linux build's test of the publish command, run against orvandex-cli.exe: the servers are
# Linux programs, which a test program under Wine cannot start.
ORVANDEX_PUBLISH_CLI="$PWD/cmake/wine-run.sh $PWD/build/windows/orvandex-cli.exe" \
  run_publish_tests build/default/cli_tests --gtest_filter='*PublishCommand*' --gtest_brief=1

echo "== the Windows window publishes to the loopback FTPES host"
# The Publish dialog's tests of the Win32 window, against a host that the Linux build starts and
# names for them in ORVANDEX_TEST_FTP_HOST (under ctest, with none, the cases that need it skip).
run_publish_tests build/default/with_loopback_ftp cmake/wine-run.sh \
  build/windows/src/win32/window_tests.exe --gtest_filter='*PublishContract*' --gtest_brief=1

echo "== the Windows and the Linux command line write the same bytes"
for build in default windows; do
  mkdir -p "$scratch/$build"
  cp -r examples/site/files "$scratch/$build/"
  mkdir "$scratch/$build/indexes"
done
export SOURCE_DATE_EPOCH=1167609600
# Wine checks the heap at every call meanwhile (warn+heap) and says so when a block is used
# after it was freed, which the program itself may survive.
for command in make-indexes make-search-file check; do
  build/default/orvandex-cli "$command" "$scratch/default" >/dev/null
  WINEDEBUG=warn+heap cmake/wine-run.sh build/windows/orvandex-cli.exe "$command" \
    "Z:$scratch/windows" >/dev/null 2>"$scratch/wine-stderr.txt"
  if grep -E ':(warn|err):heap:' "$scratch/wine-stderr.txt"; then
    echo "test-windows: orvandex-cli.exe $command misused the heap" >&2
    exit 1
  fi
done
# The site's digest is no output: it holds each system's own stamps, ids and paths.
diff -r --exclude=.orvandex.state "$scratch/default" "$scratch/windows"
echo "identical: $(find "$scratch/windows" -type f ! -name .orvandex.state | wc -l) files"

echo "== the Windows package"
# With the times of the commit, as every package (the time above was for the pages).
unset SOURCE_DATE_EPOCH
(cd build/windows && cpack >/dev/null && ls orvandex-*-win64.zip)
