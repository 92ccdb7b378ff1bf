#!/bin/sh
# wine-run.sh PROGRAM.exe [ARGUMENTS...]: runs a Windows program of the build under Wine, quietly
# and without any dialog, in the prefix WINEPREFIX (or ORVANDEX_DEFAULT_WINEPREFIX), which is
# made on first use. A wine server stays for a while after the last program, so that one test
# after another starts at once. Wine's own processes (the server, the desktop of a window) must
# not keep the caller's pipes open, or the caller waits for them: the prefix is booted with no
# standard streams, and the program's output goes through files.
set -e
: "${WINEPREFIX:=${ORVANDEX_DEFAULT_WINEPREFIX:?no WINEPREFIX}}"
export WINEPREFIX WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer, no menu entries, and a crash ends the program instead of opening
# the debugger's dialog.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}"
# Wine reads the command line in the locale's character set: UTF-8, so that any name comes
# through.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
mkdir -p "$WINEPREFIX"
# One caller at a time starts the server and boots the prefix; flock -o keeps the lock from the
# server, which outlives this script.
# A new prefix gets windows that no window manager handles: Xvfb has none, and Wine would wait
# for one whenever a window goes.
flock -o "$WINEPREFIX.lock" sh -c '
  started=0
  "$1" -p"${WINE_SERVER_LINGER:-60}" </dev/null >/dev/null 2>&1 || started=$?
  if [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
    "$2" wineboot -i </dev/null >/dev/null 2>&1
    "$2" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f </dev/null >/dev/null 2>&1
  elif [ "$started" = 0 ]; then
    "$2" wineboot </dev/null >/dev/null 2>&1
  fi
' sh "$server" "$wine"
out=$(mktemp)
err=$(mktemp)
status=0
"$wine" "$@" >"$out" 2>"$err" || status=$?
# Under load, Wine itself fails now and then to start a program (about one start in 10,000):
# wine64 exits 1 having printed nothing. A test program always prints, so such a start of one
# is tried once more; any other program's silent failure is its own.
case "$1" in
  *_tests.exe)
    if [ "$status" != 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
      status=0
      "$wine" "$@" >"$out" 2>"$err" || status=$?
    fi
    ;;
esac
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
