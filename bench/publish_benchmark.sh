#!/usr/bin/env bash
# Times a publish with nothing to send: a site of 50,000 films (with its navigation and search
# file) against a pure-ftpd on loopback that requires TLS and already holds the site's manifest,
# as after a catalogue export that rewrote every page with the same bytes. Such a publish costs
# the local hashing plus a login and one manifest download; it is held to at most 1 s. The
# local hashing is timed alone beside it. It builds nothing.
#
# Usage: bench/publish_benchmark.sh [--check] [BUILD_DIR]
#   BUILD_DIR  the build folder holding orvandex-cli and bench/ (default: build/default)
#   --check    exit with status 1 when the target is missed
# Environment: BENCH_RUNS (timed runs, default 3), BENCH_OUT (where the catalogue goes, default
# bench/out), BENCH_FILMS (the catalogue's films, default 50000: the target is set for that).
# pure-ftpd runs as root here (its chroot needs it), as in the tests.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
build=${1:-$repo/build/default}
runs=${BENCH_RUNS:-3}
out=${BENCH_OUT:-$repo/bench/out}
films=${BENCH_FILMS:-50000}
target_seconds=1.0
export SOURCE_DATE_EPOCH=1704067200  # 2024-01-01 00:00:00 UTC
export LC_ALL=${BENCH_LOCALE:-C.UTF-8}

fail() {
  echo "publish_benchmark: $*" >&2
  exit 1
}

[[ -d $build ]] || fail "no build folder $build (build the default preset first)"
build=$(cd "$build" && pwd)
cli=$build/orvandex-cli
make_catalog=$build/bench/make-catalog
measure_run=$build/bench/measure-run
local_hashing=$build/bench/local-hashing
for tool in "$cli" "$make_catalog" "$measure_run" "$local_hashing"; do
  [[ -x $tool ]] || fail "$tool is missing: build it in $build"
done
for tool in /usr/sbin/pure-ftpd /usr/bin/pure-pw /usr/bin/openssl; do
  [[ -x $tool ]] || fail "$tool is missing (apt-get install pure-ftpd openssl)"
done
(( $(id -u) == 0 )) || fail "pure-ftpd needs the administrator's rights for its chroot"

mkdir -p "$out"
scratch=$(mktemp -d "$out/publish.XXXXXX")
server_pid=
stop_server() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap stop_server EXIT

# The site: the catalogue with its navigation and search file, as an author publishes it.
site=$out/publish-$films
rm -rf "$site"
"$make_catalog" "$films" "$site" >/dev/null
"$cli" make-indexes "$site" >/dev/null
"$cli" make-search-file "$site" >/dev/null

# True iff something accepts connections on loopback port $1.
listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
# A port in 20000..59999 where nothing listens, and the 20 after it free too.
free_port() {
  local port i
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    for ((i = 0; i <= 20; i++)); do listening $((port + i)) && continue 2; done
    echo "$port"
    return
  done
  fail "no free ports on 127.0.0.1"
}

# The server: a self-signed certificate for localhost, one virtual user chrooted to its home
# (owned by "nobody", not by root, as on a host), TLS required, a passive port range.
home=$scratch/home
mkdir -p "$home"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$scratch/key.pem" \
  -out "$scratch/certificate.pem" 2>/dev/null
cat "$scratch/key.pem" "$scratch/certificate.pem" >"$scratch/server.pem"
password=bench-$RANDOM$RANDOM
uid=$(id -u nobody)
gid=$(id -g nobody)
hash=$(printf '%s\n' "$password" | openssl passwd -6 -stdin)
echo "bench:$hash:$uid:$gid::$home/./::::::::::::" >"$scratch/pureftpd.passwd"
pure-pw mkdb "$scratch/pureftpd.pdb" -f "$scratch/pureftpd.passwd" >/dev/null
port=$(free_port)
/usr/sbin/pure-ftpd -S "127.0.0.1,$port" -l "puredb:$scratch/pureftpd.pdb" -E -A -D -H -Y 2 \
  -2 "$scratch/server.pem" -p "$((port + 1)):$((port + 20))" >"$scratch/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  listening "$port" && break
  kill -0 "$server_pid" 2>/dev/null || fail "pure-ftpd did not start: $(cat "$scratch/server.log")"
  sleep 0.05
done

# The local hashing alone, which also gives the host the manifest of the site as it is.
read -r hash_seconds files bytes < <("$local_hashing" "$site" "$runs" "$home/.orvandex-published")
chown -R "$uid:$gid" "$home"

# The publish: the remembered settings go to the scratch folder, not to the user's.
export XDG_CONFIG_HOME=$scratch/config
export ORVANDEX_PASSWORD=$password
publish=("$cli" publish "$site" --to "ftpes://bench@localhost:$port/" --ca-file
  "$scratch/certificate.pem")
plan=$("${publish[@]}" --dry-run | tail -n 1)
[[ $plan == *": 0 files to send (0 bytes), 0 to delete, "* ]] ||
  fail "the host's manifest does not match the site: $plan"
best=
for ((i = 0; i < runs; i++)); do
  if ! "$measure_run" "$scratch/result" "${publish[@]}" >"$scratch/stdout" 2>"$scratch/stderr"; then
    fail "the publish failed: $(cat "$scratch/stderr")"
  fi
  read -r seconds _ status <"$scratch/result"
  ((status == 0)) || fail "the publish failed with status $status: $(cat "$scratch/stderr")"
  if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
    best=$seconds
  fi
done

echo "publish benchmark: $films films ($files files, $((bytes / 1000000)) MB), nothing to send," \
  "best of $runs warm runs, pure-ftpd on loopback with TLS, build $build"
line=$(awk -v h="$hash_seconds" -v p="$best" -v t="$target_seconds" 'BEGIN {
  printf "local hashing          %7.3f s\n", h
  printf "publish, no change     %7.3f s   target <= %.1f s: %s\n", p, t, (p <= t) ? "ok" : "MISSED"
  printf "  the rest             %7.3f s   (start, login, TLS, the manifest download)", p - h }')
echo "$line"
if ((check)) && [[ $line == *MISSED* ]]; then exit 1; fi
exit 0
