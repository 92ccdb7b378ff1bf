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
# pure-ftpd: bench/publish_benchmark.sh), BENCH_ONLY=digest (only the runs with a stored digest of
# the site, on 50,000 films), BENCH_WINE_CLI (the Windows build's orvandex-cli.exe: its re-run
# with a digest and its full run under Wine, on BENCH_WINE_FILMS films, default 5000, in the
# prefix WINEPREFIX, default /tmp/orvandex-bench-wine).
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

[[ -z $only || $only == check || $only == publish || $only == digest ]] ||
  fail "BENCH_ONLY is \"check\", \"publish\", \"digest\" or empty, not \"$only\""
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
list_floor=$build/bench/list-floor
rewrite_pages=$build/bench/rewrite-pages
for tool in "$cli" "$make_catalog" "$index_floor" "$compare_floor" "$measure_run" "$window_answer" \
  "$list_floor" "$rewrite_pages"; do
  [[ -x $tool ]] || fail "$tool is missing: build it in $build"
done

mkdir -p "$out"
scratch=$(mktemp -d "$out/run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The catalogues, made anew each time (make-catalog is deterministic).
sizes=(5000 50000)
[[ $only == check || $only == digest ]] && sizes=(50000)
wine_cli=${BENCH_WINE_CLI:-}
wine_films=${BENCH_WINE_FILMS:-5000}
catalogues=("${sizes[@]}")
if [[ -n $wine_cli && $only != check ]]; then
  [[ -f $wine_cli ]] || fail "BENCH_WINE_CLI $wine_cli is no program"
  [[ " ${sizes[*]} " == *" $wine_films "* ]] || catalogues+=("$wine_films")
fi
for n in "${catalogues[@]}"; do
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
  if ! "$measure_run" "$scratch/result" "$@" >"$scratch/stdout" 2>"$scratch/stderr"; then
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
  [[ $only == digest ]] && break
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

if [[ -z $only ]]; then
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

# The runs with a stored digest of the site (SITE/.orvandex.state), on a copy of the 50,000-film
# catalogue that the page changes below may alter, each timed run beside its floor: an unchanged
# re-run against a bare listing and stat of files/ and indexes/; 12 pages with a changed title;
# every page rewritten with its own bytes (an export) against a parallel read of files/; a full
# run without a digest against the baseline's; and check and make-search-file unchanged.
if [[ -z $only || $only == digest ]]; then
digest_start=$(date +%s.%N)
declare -A pages_read=() uses_digest=()
# read_count: the number of film pages that the run measured last read, from its summary line
# ("50000 film pages, 3 read"); empty when the command does not say (it reads every page).
read_count() {
  tr -d '\r' <"$scratch/stdout" | sed -n 's/.* \([0-9][0-9]*\) read\([.,].*\)\{0,1\}$/\1/p' | tail -n 1
}
# digest_measure KEY LABEL COMMAND...: one timed run for row KEY, with the pages it read.
digest_measure() {
  local key=$1 label=$2
  shift 2
  measure "$label" "$@"
  best "$key" "$seconds"
  highest "$key" "$peak_kb"
  pages_read[$key]=$(read_count)
}
# settle COMMAND: runs the command on the digest's site until it reads no film page (a first run
# rewrites a digest that another command left, and a page written within the volume's time
# resolution of the digest's taking is read once more by the next run), at most four times.
settle() {
  local tries
  for ((tries = 0; tries < 4; tries++)); do
    "$cli" "$1" "$dsite" >"$scratch/stdout" 2>&1 || true
    [[ $(read_count) == [1-9]* ]] || return 0
    sleep 1
  done
}
dsite=$out/digest-50000
rm -rf "$dsite"
cp -a "$out/catalog-50000" "$dsite"
rm -f "$dsite/.orvandex.state"
"$cli" make-indexes "$dsite" >/dev/null
"$cli" make-search-file "$dsite" >/dev/null
cat_pages "$dsite"
edit_tag=0
writes_digest=yes
for ((i = 0; i < runs; i++)); do
  # Unchanged: the re-run of each command, and the bare listing beside it.
  for command in make-indexes make-search-file check; do
    settle "$command"
    digest_measure "digest-$command" "$command unchanged" "$cli" "$command" "$dsite"
    [[ $command == make-indexes && ! -f $dsite/.orvandex.state ]] && writes_digest=no
  done
  measure "list-floor" "$list_floor" "$dsite"
  best digest-list-floor "$seconds"
  # 12 film pages edited before the run.
  edit_tag=$((edit_tag + 1))
  "$rewrite_pages" titles "$dsite" 12 "$edit_tag" >/dev/null
  digest_measure digest-edited "make-indexes, 12 pages edited" "$cli" make-indexes "$dsite"
  # An export: every page rewritten with its own bytes; then the parallel read of files/.
  "$rewrite_pages" same "$dsite" >/dev/null
  digest_measure digest-export "make-indexes after an export" "$cli" make-indexes "$dsite"
  measure "compare-floor of files/" "$compare_floor" "$dsite" /dev/null
  best digest-read-floor "$seconds"
  # Full runs without a digest, every page of the earlier run made stale, as in the rows above.
  for p in "${programs[@]}"; do
    rm -f "$dsite/.orvandex.state"
    stale_outputs "$dsite"
    digest_measure "digest-full-$p" "make-indexes without a digest ($p)" \
      "${program_path[$p]}" make-indexes "$dsite"
  done
done
for command in make-indexes make-search-file check; do
  uses_digest[$command]=no
  [[ -n ${pages_read[digest-$command]:-} ]] && uses_digest[$command]=yes
done
[[ $writes_digest == yes ]] || uses_digest[make-indexes]=no

# The Windows build under Wine: its unchanged re-run beside its full run, on a copy of the
# catalogue of BENCH_WINE_FILMS films (a full run of 50,000 films under Wine takes minutes).
wine_start=$(date +%s.%N)
if [[ -n $wine_cli ]]; then
  export WINEPREFIX=${WINEPREFIX:-/tmp/orvandex-bench-wine}
  wine_run=$repo/cmake/wine-run.sh
  wsite=$out/digest-wine-$wine_films
  rm -rf "$wsite"
  cp -a "$out/catalog-$wine_films" "$wsite"
  "$wine_run" "$wine_cli" make-indexes "Z:$wsite" >/dev/null 2>&1  # the prefix, a first digest
  for ((i = 0; i < runs; i++)); do
    "$wine_run" "$wine_cli" make-indexes "Z:$wsite" >/dev/null 2>&1
    digest_measure wine-unchanged "make-indexes unchanged under Wine" \
      "$wine_run" "$wine_cli" make-indexes "Z:$wsite"
    rm -f "$wsite/.orvandex.state"
    stale_outputs "$wsite"
    digest_measure wine-full "make-indexes without a digest under Wine" \
      "$wine_run" "$wine_cli" make-indexes "Z:$wsite"
  done
fi
digest_seconds=$(awk -v a="$digest_start" -v w="$wine_start" -v b="$(date +%s.%N)" \
  'BEGIN { printf "%.0f s (Wine: %.0f s)", b - a, b - w }')
fi

# The table of the runs with a digest (after the block above).
digest_row() {  # LABEL KEY FLOOR_KEY RATIO_TARGET (0: none) SECONDS_TARGET (0: none) [COMMAND]
  local seconds=${best_seconds[$2]} floor='' kb=${peak[$2]}
  local line uses=yes
  [[ -n $3 ]] && floor=${best_seconds[$3]:-}
  [[ -n ${6:-} ]] && uses=${uses_digest[$6]}
  line=$(awk -v c="$1" -v s="$seconds" -v f="$floor" -v kb="$kb" -v rt="$4" -v st="$5" \
    -v pr="${pages_read[$2]:--}" -v uses="$uses" 'BEGIN {
    ratio = (f > 0) ? s / f : 0; mb = kb / 1024
    ok = ((st == 0 || s <= st) && (rt == 0 || (f > 0 && ratio <= rt))) ? "ok" : "MISSED"
    if (uses != "yes") ok = "not yet"
    target = (st == 0) ? "" : sprintf("<= %.2f s", st)
    if (rt != 0) target = target ((target == "") ? "" : ", ") sprintf("<= %.2fx", rt)
    fs = (f == "") ? "-" : sprintf("%.3f", f); rs = (f > 0) ? sprintf("%.2f", ratio) : "-"
    printf "%-30s %9.3f %9s %7s %8.1f %6s   %s: %s", c, s, fs, rs, mb, pr, target, ok }')
  echo "$line"
  [[ $line == *MISSED* ]] && missed=1
  return 0
}
digest_table() {
  echo
  echo "runs with a stored digest, 50000 films: best of $runs warm runs, in $digest_seconds"
  printf '%-30s %9s %9s %7s %8s %6s   %s\n' run seconds "floor s" ratio "peak MB" read target
  digest_row "make-indexes unchanged" digest-make-indexes digest-list-floor 3 0.1 make-indexes
  digest_row "make-indexes, 12 pages edited" digest-edited "" 0 0.15 make-indexes
  digest_row "make-indexes after an export" digest-export digest-read-floor 1.2 0 make-indexes
  if [[ -n ${best_seconds[digest-full-baseline]:-} ]]; then
    digest_row "make-indexes without a digest" digest-full-current digest-full-baseline 1.03 0
  else
    printf '%-30s %9.3f %9s %7s %8.1f %6s   %s\n' "make-indexes without a digest" \
      "${best_seconds[digest-full-current]}" - - "$(awk -v kb="${peak[digest-full-current]}" \
      'BEGIN { print kb / 1024 }')" "${pages_read[digest-full-current]:--}" \
      "<= 1.03x baseline: no baseline (set BENCH_BASELINE_CLI)"
  fi
  digest_row "make-search-file unchanged" digest-make-search-file "" 0 0.1 make-search-file
  digest_row "check unchanged" digest-check "" 0 0.1 check
  if [[ -n $wine_cli ]]; then
    printf '%-30s %9.3f %9.3f %7.2f %8s %6s   %s\n' "Wine $wine_films: unchanged, full" \
      "${best_seconds[wine-unchanged]}" "${best_seconds[wine-full]}" "$(awk \
      -v a="${best_seconds[wine-unchanged]}" -v b="${best_seconds[wine-full]}" \
      'BEGIN { print (b > 0) ? a / b : 0 }')" - "${pages_read[wine-unchanged]:--}" \
      "measured (floor: the full run without a digest)"
  fi
  echo "(floors: of the unchanged re-run, list-floor listing files/ and indexes/ and stat'ing every entry on all cores; of the export, compare-floor reading every film page on all cores; of the full run, the baseline's full run; \"not yet\": the command does not report reading fewer pages than the site has, or writes no digest)"
}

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

if [[ $only == digest ]]; then
  echo "orvandex benchmarks: locale $LC_ALL, build $build"
  digest_table
  if ((check && missed)); then exit 1; fi
  exit 0
fi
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

digest_table

if ((check && missed)); then exit 1; fi
exit 0
