#!/bin/sh
# wine-run.sh PROGRAM.exe [ARGUMENTS...]: runs a Windows program of the build under Wine, quietly
# and without any dialog, in the prefix WINEPREFIX (or ORVANDEX_DEFAULT_WINEPREFIX), which is
# made on first use. A wine server stays for a while after the last program, so that one test
# after another starts at once; the first program boots the prefix, with no standard streams
# open, so that none of Wine's own processes keeps a caller's pipe open.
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
flock -o "$WINEPREFIX.lock" sh -c '
  started=0
  "$1" -p"${WINE_SERVER_LINGER:-60}" </dev/null >/dev/null 2>&1 || started=$?
  if [ "$started" = 0 ] || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
    "$2" wineboot </dev/null >/dev/null 2>&1
  fi
' sh "$server" "$wine"
exec "$wine" "$@"
