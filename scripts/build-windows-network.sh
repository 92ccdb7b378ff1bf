#!/usr/bin/env bash
# Builds the Windows build's network library: libcurl over Schannel with libssh2 over the system's
# CNG, static, cross-built with mingw-w64 from Debian's own source packages of the versions pinned
# below. The sources come from `apt-get source` through a source list and a lists folder of this
# script's own: the machine's apt configuration and state stay as they are, and apt checks the
# sources' signatures against the Debian archive's keys.
#
# The result goes into a cache folder, ${XDG_CACHE_HOME:-$HOME/.cache}/orvandex/
# windows-network-KEY (include/, lib/libcurl.a, lib/libssh2.a), where KEY is made from this
# script and the toolchain file: a change of either, the pinned versions included, builds into a
# new folder. The folder appears whole, by a rename once everything is built; a finished one is
# reused at once.
#
#   build-windows-network.sh                 builds when the cache folder is missing
#   build-windows-network.sh --print-prefix  prints the cache folder and builds nothing
set -euo pipefail

curl_version=7.88.1-10+deb12u15
libssh2_version=1.10.0-3
suite=bookworm
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

script=$(realpath "$0")
toolchain=$(realpath "$(dirname "$script")/../cmake/mingw-w64-x86_64.cmake")
key=$(cat "$script" "$toolchain" | sha256sum | cut -c1-16)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/orvandex
prefix=$cache_root/windows-network-$key

if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  exit 0
fi
if [ $# -gt 0 ]; then
  echo "usage: $0 [--print-prefix]" >&2
  exit 2
fi
if [ -d "$prefix" ]; then exit 0; fi

# The Debian mirror that the machine's apt already uses: the first one that serves the suite, from
# the deb822 sources or the one-line list.
machine_mirror() {
  local deb822=/etc/apt/sources.list.d/debian.sources
  if [ -f "$deb822" ]; then
    awk -v suite="$suite" '
      /^[ \t]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      END { if (uri != "" && found) print uri }' "$deb822" | head -n 1
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -E 's/\[[^]]*\]//' /etc/apt/sources.list |
      awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }'
  fi
}
mirror=$(machine_mirror | head -n 1)
if [ -z "$mirror" ]; then
  echo "build-windows-network: no Debian mirror for $suite found in the machine's apt sources" >&2
  exit 1
fi

mkdir -p "$cache_root"
work=$(mktemp -d "$prefix.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
stage=$work/stage
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
# Runs a step with its output in a log, which is shown when the step fails.
quietly() {
  "$@" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    return 1
  }
}

# apt with a source list, lists, cache and lock of its own.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$work/apt/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
echo "== Debian's sources of curl $curl_version and libssh2 $libssh2_version from $mirror"
quietly apt-get "${apt_options[@]}" update
if ! (cd "$work/src" && quietly apt-get "${apt_options[@]}" source \
  "curl=$curl_version" "libssh2=$libssh2_version"); then
  echo "build-windows-network: the mirror does not offer these sources; it offers:" >&2
  apt-cache "${apt_options[@]}" showsrc curl libssh2 | grep -E '^(Package|Version):' >&2 || true
  exit 1
fi
curl_source=$work/src/curl-${curl_version%-*}
libssh2_source=$work/src/libssh2-${libssh2_version%-*}

# The build's folders stay out of the objects (only Release, so no debug information either).
common=(-G Ninja "--toolchain=$toolchain" -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS=-ffile-prefix-map=$work=."
  -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF)

echo "== libssh2 (WinCNG)"
quietly cmake -S "$libssh2_source" -B "$work/build-libssh2" "${common[@]}" \
  "-DCMAKE_INSTALL_PREFIX=$stage" -DCRYPTO_BACKEND=WinCNG \
  -DBUILD_EXAMPLES=OFF -DENABLE_ZLIB_COMPRESSION=OFF -DCLEAR_MEMORY=ON
quietly cmake --build "$work/build-libssh2" -j "$jobs"
quietly cmake --install "$work/build-libssh2"

# FTP (with TLS) and SFTP/SCP: every other protocol, every feature that only HTTP uses, and
# every library that only they would use, is left out. HTTP itself stays: Debian's patches make
# the FTP code call into it.
echo "== curl (Schannel, libssh2)"
disabled_options=()
for feature in DICT FILE GOPHER IMAP LDAP LDAPS MQTT POP3 RTSP SMB SMTP TELNET TFTP \
  ALTSVC COOKIES DOH HSTS HTTP_AUTH MIME NETRC NTLM PROXY; do
  disabled_options+=("-DCURL_DISABLE_$feature=ON")
done
quietly cmake -S "$curl_source" -B "$work/build-curl" "${common[@]}" \
  "-DCMAKE_INSTALL_PREFIX=$stage" \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=ON -DCURL_USE_LIBSSH=OFF \
  "-DLIBSSH2_INCLUDE_DIR=$stage/include" "-DLIBSSH2_LIBRARY=$stage/lib/libssh2.a" \
  -DCURL_ZLIB=OFF -DUSE_NGHTTP2=OFF -DUSE_NGTCP2=OFF -DUSE_QUICHE=OFF -DUSE_MSH3=OFF \
  -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
  -DCURL_USE_GSSAPI=OFF -DUSE_LIBRTMP=OFF -DUSE_WIN32_LDAP=OFF -DENABLE_UNIX_SOCKETS=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF \
  -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF -DCURL_LTO=OFF \
  "${disabled_options[@]}"
quietly cmake --build "$work/build-curl" -j "$jobs"
quietly cmake --install "$work/build-curl"

# Only the headers and the two archives are kept: the installed package files would name the
# build's temporary folder.
mkdir -p "$work/result/lib"
mv "$stage/include" "$work/result/include"
mv "$stage/lib/libcurl.a" "$stage/lib/libssh2.a" "$work/result/lib/"
printf 'curl %s\nlibssh2 %s\nfrom %s %s\n' "$curl_version" "$libssh2_version" "$mirror" "$suite" \
  >"$work/result/SOURCES"
# A build that ran meanwhile and finished first has made the same folder: either one is kept.
if ! mv -T "$work/result" "$prefix" 2>/dev/null && [ ! -d "$prefix" ]; then
  echo "build-windows-network: cannot move the result into $prefix" >&2
  exit 1
fi
echo "== done: $prefix"
