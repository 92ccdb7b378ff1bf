#!/usr/bin/env bash
# Times the two commands of orvandex-cli on synthetic catalogues of 5,000 and 50,000 films against
# the plain input/output floor of the same work, and prints one table. It builds nothing: build
# the default preset first (cmake --preset default && cmake --build --preset default).
#
# Usage: bench/run_benchmarks.sh [--check] [BUILD_DIR]
#   BUILD_DIR  the build folder holding orvandex-cli and bench/ (default: build/default)
#   --check    exit with status 1 when a target is missed (timings are noisy: not for CI)
# Environment: BENCH_BASELINE_CLI (an earlier build's orvandex-cli, timed beside this one),
# BENCH_RUNS (timed runs of each command, default 3), BENCH_LOCALE (the locale the
# commands collate in, default C.UTF-8), BENCH_OUT (where the catalogues go, default bench/out;
# a tmpfs such as /dev/shm/orvandex-bench measures the program rather than the disk, which on a
# file system mounted with "discard" spends seconds freeing the blocks of replaced files),
# BENCH_ONLY=check (only make-search-file and check on 50,000 films, and their ratio: a minute
# instead of several), BENCH_ONLY=publish (only a publish with nothing to send against a loopback
# pure-ftpd: bench/publish_benchmark.sh).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
build=${1:-$repo/build/default}
runs=${BENCH_RUNS:-3}
only=${BENCH_ONLY:-}
out=${BENCH_OUT:-$repo/bench/out}

# Fixed date and locale, so that every run writes the same pages.
export SOURCE_DATE_EPOCH=1704067200  # 2024-01-01 00:00:00 UTC
export LC_ALL=${BENCH_LOCALE:-C.UTF-8}

fail() {
  echo "run_benchmarks: $*" >&2
  exit 1
}

[[ -z $only || $only == check || $only == publish ]] ||
  fail "BENCH_ONLY is \"check\", \"publish\" or empty, not \"$only\""
# The publish benchmark starts a server of its own: it runs only when asked for.
if [[ $only == publish ]]; then
  publish_args=("$build")
  ((check)) && publish_args=(--check "$build")
  exec "$repo/bench/publish_benchmark.sh" "${publish_args[@]}"
fi
[[ -d $build ]] || fail "no build folder $build (build the default preset first)"
build=$(cd "$build" && pwd)
cli=$build/orvandex-cli
make_catalog=$build/bench/make-catalog
index_floor=$build/bench/index-floor
compare_floor=$build/bench/compare-floor
measure_run=$build/bench/measure-run
window_answer=$build/bench/window-answer
for tool in "$cli" "$make_catalog" "$index_floor" "$compare_floor" "$measure_run" "$window_answer"; do
  [[ -x $tool ]] || fail "$tool is missing: build it in $build"
done

mkdir -p "$out"
scratch=$(mktemp -d "$out/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The catalogues, made anew each time (make-catalog is deterministic).
sizes=(5000 50000)
[[ $only == check ]] && sizes=(50000)
for n in "${sizes[@]}"; do
  rm -rf "$out/catalog-$n" "$out/floor-$n"
  "$make_catalog" "$n" "$out/catalog-$n" >/dev/null
done

# Reads every film page of site $1 once, as plainly as a shell can.
cat_pages() {
  find "$1/files" -type f -print0 | xargs -0 cat >/dev/null
}

# measure LABEL COMMAND...: one run under measure-run; sets seconds and peak_kb.
measure() {
  local label=$1
  shift
  if ! "$measure_run" "$scratch/result" "$@" >/dev/null 2>"$scratch/stderr"; then
    echo "run_benchmarks: $label failed:" >&2
    cat "$scratch/stderr" >&2
    exit 1
  fi
  local status
  read -r seconds peak_kb status <"$scratch/result"
}

# best NAME SECONDS and highest NAME KB: keep the smallest time and the largest peak of a row.
declare -A best_seconds=() peak=()
best() {
  if [[ -z ${best_seconds[$1]:-} ]] || awk -v a="$2" -v b="${best_seconds[$1]}" 'BEGIN { exit !(a < b) }'; then
    best_seconds[$1]=$2
  fi
}
highest() {
  if (( $2 > ${peak[$1]:-0} )); then peak[$1]=$2; fi
}

# Makes every page that a run wrote into site $1 differ from what the next run writes, so that the
# next run replaces them all: a full run, as after a change that touches every page.
stale_outputs() {
  (cd "$1" && find index.html search.txt indexes -type f ! -name '.*' -print0 2>/dev/null |
    xargs -0 sh -c 'for f; do printf x >>"$f"; done' sh) || true
}

# The commands to time: this build's, and an earlier build's when BENCH_BASELINE_CLI names one.
programs=(current)
declare -A program_path=([current]=$cli)
if [[ -n ${BENCH_BASELINE_CLI:-} ]]; then
  [[ -x $BENCH_BASELINE_CLI ]] || fail "BENCH_BASELINE_CLI $BENCH_BASELINE_CLI is no program"
  programs+=(baseline)
  program_path[baseline]=$BENCH_BASELINE_CLI
fi

# "Make search file" on 50,000 films against cat of the same pages, turn about, warm cache.
site=$out/catalog-50000
cat_pages "$site"
for ((i = 0; i < runs; i++)); do
  measure "cat of the pages" sh -c 'find "$1/files" -type f -print0 | xargs -0 cat >/dev/null' sh "$site"
  best cat-50000 "$seconds"
  for p in "${programs[@]}"; do
    stale_outputs "$site"
    measure "make-search-file 50000 ($p)" "${program_path[$p]}" make-search-file "$site"
    best search-50000-$p "$seconds"
    highest search-50000-$p "$peak_kb"
  done
  # check reads the same pages with the rules of both commands and writes nothing; it is held to
  # the time of make-search-file.
  for p in "${programs[@]}"; do
    measure "check 50000 ($p)" "${program_path[$p]}" check "$site"
    best check-50000-$p "$seconds"
    highest check-50000-$p "$peak_kb"
  done
done

if [[ $only != check ]]; then
# "Make Indexes" replacing every page, against reading the pages and writing files of the sizes
# it wrote; then re-runs on the unchanged catalogue, against reading every film page and every
# written page on all cores.
for n in "${sizes[@]}"; do
  site=$out/catalog-$n
  cat_pages "$site"
  # A first run warms the cache and gives the sizes of everything a run writes.
  measure "make-indexes $n" "$cli" make-indexes "$site"
  (cd "$site" && find index.html indexes -type f ! -name '.*' -printf '%s %p\n') >"$scratch/sizes-$n"
  # Every timed run of either side then replaces files that exist, as a repeated real run does.
  measure "index-floor $n" "$index_floor" "$site" "$scratch/sizes-$n" "$out/floor-$n"
  for ((i = 0; i < runs; i++)); do
    for p in "${programs[@]}"; do
      stale_outputs "$site"
      measure "make-indexes $n ($p)" "${program_path[$p]}" make-indexes "$site"
      best indexes-$n-$p "$seconds"
      highest indexes-$n-$p "$peak_kb"
    done
    measure "index-floor $n" "$index_floor" "$site" "$scratch/sizes-$n" "$out/floor-$n"
    best floor-$n "$seconds"
  done
done
site=$out/catalog-50000
"$cli" make-indexes "$site" >/dev/null  # every page up to date
for ((i = 0; i < runs; i++)); do
  measure "make-indexes 50000 unchanged" "$cli" make-indexes "$site"
  best rerun-50000-current "$seconds"
  highest rerun-50000-current "$peak_kb"
  measure "compare-floor 50000" "$compare_floor" "$site" "$scratch/sizes-50000"
  best compare-floor-50000 "$seconds"
done

# The window's answer: both commands through the command frame, as the window runs them, and on
# the window thread as the window ran them before; each replaces every page of the site.
"$window_answer" "$site" "$runs" >"$scratch/window-answer"
fi

# The table.
missed=0
row() {  # COMMAND FILMS KEY FLOOR_KEY RATIO_TARGET (0: none) PEAK_TARGET_MB
  local seconds=${best_seconds[$3-current]} floor=${best_seconds[$4]} kb=${peak[$3-current]}
  local before=${best_seconds[$3-baseline]:-} before_kb=${peak[$3-baseline]:-}
  local line
  line=$(awk -v c="$1" -v n="$2" -v s="$seconds" -v f="$floor" -v kb="$kb" -v rt="$5" -v mt="$6" \
    -v bs="$before" -v bkb="$before_kb" 'BEGIN {
    ratio = (f > 0) ? s / f : 0; mb = kb / 1024
    ok = ((rt == 0 || ratio <= rt) && mb < mt) ? "ok" : "MISSED"
    target = (rt == 0) ? "" : sprintf("<= %.1fx, ", rt)
    earlier = (bs == "") ? "" : sprintf("   (baseline %.3f s, %.1f MB)", bs, bkb / 1024)
    printf "%-22s %6d %9.3f %9.3f %7.2f %8.1f   %s< %d MB: %s%s", c, n, s, f, ratio, mb, target, mt, ok, earlier }')
  echo "$line"
  [[ $line == *MISSED* ]] && missed=1
  return 0
}

# The ratio that check is held to, by itself: its best time over that of make-search-file on the
# same catalogue, beside the baseline's when there is one.
check_ratio() {
  awk -v c="${best_seconds[check-50000-current]}" -v s="${best_seconds[search-50000-current]}" \
    -v bc="${best_seconds[check-50000-baseline]:-}" -v bs="${best_seconds[search-50000-baseline]:-}" 'BEGIN {
    r = c / s
    printf "check / make-search-file, 50000 films: %.2f (check %.3f s, make-search-file %.3f s), target <= 1.50: %s", r, c, s, (r <= 1.5) ? "ok" : "MISSED"
    if (bs != "") printf "   (baseline %.2f: check %.3f s, make-search-file %.3f s)", bc / bs, bc, bs
    printf "\n" }'
}

echo "orvandex benchmarks: best of $runs warm runs, locale $LC_ALL, build $build"
printf '%-22s %6s %9s %9s %7s %8s   %s\n' command films seconds "floor s" ratio "peak MB" target
row make-search-file 50000 search-50000 cat-50000 1.5 100
best_seconds[search-50000]=${best_seconds[search-50000-current]}
row check 50000 check-50000 search-50000 1.5 150
if [[ $only == check ]]; then
  echo "(floors: of make-search-file, cat of every page; of check, make-search-file)"
  check_ratio
  if ((check && missed)); then exit 1; fi
  exit 0
fi
# The time target of "Make Indexes" is set for the large catalogue; the small one gives the growth.
row make-indexes 5000 indexes-5000 floor-5000 0 200
row make-indexes 50000 indexes-50000 floor-50000 1.5 100
row "make-indexes unchanged" 50000 rerun-50000 compare-floor-50000 1.5 100
growth=$(awk -v a="${best_seconds[indexes-50000-current]}" -v b="${best_seconds[indexes-5000-current]}" \
  'BEGIN { g = a / b; printf "%.2f %s", g, (g <= 11) ? "ok" : "MISSED" }')
printf '%-22s %6s %9s %9s %7s %8s   %s\n' "make-indexes growth" 50k/5k "" "" "${growth% *}" "" \
  "<= 11x: ${growth#* }"
[[ $growth == *MISSED ]] && missed=1
check_ratio
echo "(floors: of make-search-file, cat of every page; of check, make-search-file; of make-indexes, index-floor reading every page and writing files of the sizes make-indexes wrote, every page of the run made stale first; of the unchanged re-run, compare-floor reading every film page and every written page on all cores)"

echo
echo "window answer: the longest time without handling the window's events during a run (ms), and the run's seconds, through the command frame and on the window thread as before"
printf '%-22s %6s %9s %9s %7s %8s %9s   %s\n' command films seconds "before s" ratio "longest" "before" target
for command in make-indexes make-search-file; do
  line=$(awk -v c="$command" '
    $1 == c && $2 == "frame" { s = $3; ms = $4 }
    $1 == c && $2 == "window-thread" { bs = $3; bms = $4 }
    END {
      ratio = (bs > 0) ? s / bs : 0
      ok = (ms < 50 && ratio <= 1.03) ? "ok" : "MISSED"
      printf "%-22s %6d %9.3f %9.3f %7.2f %8.1f %9.1f   < 50 ms, <= 1.03x: %s", c, 50000, s, bs, ratio, ms, bms, ok
    }' "$scratch/window-answer")
  echo "$line"
  [[ $line == *MISSED* ]] && missed=1
done

if ((check && missed)); then exit 1; fi
exit 0
