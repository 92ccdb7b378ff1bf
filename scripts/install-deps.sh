#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvandex need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libicu-dev libcli11-dev libgtest-dev nlohmann-json3-dev libxxhash-dev
  qt6-base-dev libqt6svg6 fonts-dejavu-core
  clang libclang-rt-14-dev llvm clang-format
  dpkg-dev file
  # The Windows build, its icon and its tests under Wine with an X server
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
  wine64 xvfb librsvg2-bin icoutils
  # The packages: manual pages, the Windows installer, and their checks (the zip is made with
  # zip; the installer's tests answer its questions with xdotool, in Russian with a locale of
  # their own)
  help2man groff-base nsis lintian zip xdotool locales
  # The links of the pages followed by a browser (scripts/test-links.sh)
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
