#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvandex need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libicu-dev libcli11-dev libgtest-dev nlohmann-json3-dev libxxhash-dev
  qt6-base-dev libqt6svg6 fonts-dejavu-core
  clang libclang-rt-14-dev llvm clang-format
  dpkg-dev file
  # A Secret Service of the tests' own (scripts/with-secret-service.sh)
  gnome-keyring dbus dbus-x11
  # Publishing: libcurl and the Secret Service on Linux; Debian's sources of curl and libssh2,
  # and the keys that check them, for the Windows build (scripts/build-windows-network.sh)
  libcurl4-openssl-dev libsecret-1-dev debian-archive-keyring
  # The Windows build, its icon and its tests under Wine with an X server
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
  wine64 xvfb librsvg2-bin icoutils
  # The packages: manual pages, the Windows installer, and their checks (the zip is made with
  # zip; the installer's tests answer its questions with xdotool, in Russian with a locale of
  # their own)
  help2man groff-base nsis lintian zip xdotool locales
  # The links of the pages followed by a browser (scripts/test-links.sh)
  chromium
  # The publish tests' own servers on loopback, and their certificates and keys
  pure-ftpd openssh-server openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Stops a system service and keeps it from starting at boot, with systemd or without it; a
# service that is stopped already, or not there, is left as it is.
stop_service() {
  if [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now "$1" >/dev/null 2>&1 || true
  elif [ -x "/etc/init.d/$1" ]; then
    $sudo service "$1" stop >/dev/null 2>&1 || true
    $sudo update-rc.d "$1" disable >/dev/null 2>&1 || true
  fi
}
# Debian's pure-ftpd starts its service on port 21 when installed; the tests start their own
# server on a free port and need none. The SSH service is stopped only when this run installed
# it, so that a machine reached over SSH keeps its own.
stop_service pure-ftpd
case " ${missing[*]-} " in *" openssh-server "*) stop_service ssh ;; esac
