#!/usr/bin/env bash
# scripts/test-reproducible.sh [LINUX_BUILD [WINDOWS_BUILD]]: checks that the packages are the same
# bytes from build to build. Configures both builds once more, each in a folder of its own
# elsewhere (without the tests and benchmarks, which no package holds), builds them, makes their
# packages with cpack and compares each package with the one that cpack made in LINUX_BUILD or
# WINDOWS_BUILD (build/default and build/windows unless named), byte for byte. Both take their
# times from the same SOURCE_DATE_EPOCH: the caller's, else the commit's.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:-build/default}")
windows_build=$(realpath "${2:-build/windows}")
jobs=$(nproc)
export LC_ALL=C.UTF-8

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "test-reproducible: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
[ -n "$version" ] || fail "$linux_build/CMakeCache.txt names no project version"

# again BUILD PRESET: the packages of BUILD made once more, in $scratch/PRESET.
again() {
  local build=$1 preset=$2 started=$SECONDS
  echo "== the packages of $build, made again in another folder"
  cmake --preset "$preset" -B "$scratch/$preset" -DORVANDEX_TESTS=OFF -DORVANDEX_BENCH=OFF \
    >/dev/null
  cmake --build "$scratch/$preset" -j "$jobs" >/dev/null
  (cd "$scratch/$preset" && cpack >/dev/null)
  echo "built and packed in $((SECONDS - started)) s"
}
# same_package BUILD NAME: the package NAME of BUILD and of the build made again are one.
same_package() {
  local again_build=$scratch/$3
  [ -f "$1/$2" ] || fail "no $1/$2"
  [ -f "$again_build/$2" ] || fail "the build made again has no $2"
  if ! cmp "$1/$2" "$again_build/$2"; then
    fail "$2 differs between two builds of the same sources"
  fi
  echo "the same: $2 ($(stat -c %s "$1/$2") bytes)"
}

again "$linux_build" default
same_package "$linux_build" "orvandex_${version}_amd64.deb" default
again "$windows_build" windows
same_package "$windows_build" "orvandex-$version-win64.zip" windows
same_package "$windows_build" "orvandex-$version-win64-setup.exe" windows
