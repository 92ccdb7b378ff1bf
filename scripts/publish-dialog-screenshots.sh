#!/bin/sh
# Draws the Publish dialog of both windows at 96 and 144 dots per inch into docs/, each in the
# middle of a publish of the same sample (test_support/publish_dialog_sample.h):
# - the Qt window's on Qt's offscreen platform with a screen of each resolution, so that no
#   desktop's settings and no display are involved;
# - the Win32 window's under Wine, in a prefix of its own in a temporary folder whose LogPixels
#   is each resolution in turn, on an X server of its own (Xvfb) whose screen is then cropped to
#   the dialog.
# The user's settings folder, keyring and Wine prefix are kept out of it; whatever it starts it
# stops by process id.
#   scripts/publish-dialog-screenshots.sh [LINUX_BUILD [WINDOWS_BUILD]]
#   (default: build/default and build/windows)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
windows_build=${2:-$here/build/windows}
. "$here/scripts/x_server.sh"
wineserver=/usr/lib/wine/wineserver64

scratch=$(mktemp -d)
xvfb_pid=
picture_pid=
cleanup() {
  if [ -n "$picture_pid" ]; then kill "$picture_pid" 2>/dev/null || true; fi
  if [ -d "$scratch/wine-prefix" ]; then
    WINEPREFIX="$scratch/wine-prefix" "$wineserver" -k 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A program of the Windows build in the prefix of its own, with a home of its own, into which
# Wine links the user's folders of a new prefix.
wine() {
  HOME="$scratch/wine-home" WINEPREFIX="$scratch/wine-prefix" "$here/cmake/wine-run.sh" "$@"
}

# The picture of the dialog in docs/ without the time it was taken, so that the same dialog
# gives the same file.
crop_screen() {
  import -window root -crop "$1" +repage -define png:exclude-chunks=date,time "$2"
}

cmake --build "$build" --target publish_dialog_shot
cmake --build "$windows_build" --target publish_dialog_picture
mkdir -p "$scratch/wine-home"

for dpi in 96 144; do
  cat >"$scratch/screen-$dpi.json" <<JSON
{ "screens": [ { "name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1200,
                 "logicalDpi": $dpi, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" \
    QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen-$dpi.json" \
    "$build/src/qt/publish_dialog_shot" "$here/docs/publish-dialog-qt-$dpi.png"
done

start_x_server
for dpi in 96 144; do
  # Wine reads the resolution when its server starts.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  WINEPREFIX="$scratch/wine-prefix" "$wineserver" -k
  WINEPREFIX="$scratch/wine-prefix" "$wineserver" -w
  place="$scratch/place-$dpi"
  wine "$windows_build/src/win32/publish_dialog_picture.exe" "Z:$place" &
  picture_pid=$!
  # The program writes where the dialog stands once it is drawn, then waits for place.done.
  for _ in $(seq 1200); do
    if [ -s "$place" ] || ! kill -0 "$picture_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -s "$place" ]; then
    echo "publish-dialog-screenshots: the Win32 dialog at $dpi dpi did not show" >&2
    exit 1
  fi
  crop_screen "$(cat "$place")" "$here/docs/publish-dialog-win32-$dpi.png"
  touch "$place.done"
  wait "$picture_pid"
  picture_pid=
done
