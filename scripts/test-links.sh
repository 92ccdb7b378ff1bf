#!/usr/bin/env bash
# test-links.sh [ORVANDEX-CLI]: makes a small site whose film pages are named with blanks at
# their ends and inside, runs make-indexes on it, and has headless Chromium open the letter page
# and the sought films page over file:// and resolve every link as a browser does (it trims a
# blank at the end of a link); each link must lead to a film page that exists. No network: the
# browser reads only the site's files. Uses build/default/orvandex-cli unless told otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/default/orvandex-cli}")

chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
  echo "test-links: chromium is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
site=$scratch/site
mkdir -p "$site/files" "$site/indexes"

# A sought film page (quality 0) in Windows-1251 with CR LF, titled $2.
film_page() {
  printf '%s\r\n' \
    "<p><font size=\"4\" color=\"#0000FF\">$2</font></p>" \
    '<p>Тех.кач.: <font color="#800000">0</font>' \
    '<p><strong>Режиссер:</strong> Режиссер</p>' \
    '<p><font size="1">Драма, 1970</font></p>' |
    iconv -f UTF-8 -t CP1251 >"$site/files/$1"
}
names=("film " " film2.html" "my film.html")
for name in "${names[@]}"; do film_page "$name" "Фильм"; done
SOURCE_DATE_EPOCH=1167609600 "$cli" make-indexes "$site" >/dev/null

# Each page is probed as a copy beside it, with a script that lists the links as the browser
# resolved them (a.href, an absolute file:// URL).
probe='<script>const out = document.createElement("pre"); out.id = "hrefs";
for (const a of document.querySelectorAll("a[href*=\"files/\"]")) out.textContent += a.href + "\n";
document.body.appendChild(out);</script>'
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi
failed=0
for page in 0_21_f.html ask.html; do
  cp "$site/indexes/$page" "$site/indexes/probe-$page"
  printf '%s\r\n' "$probe" >>"$site/indexes/probe-$page"
  profile=$(mktemp -d -p "$scratch")
  "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" "${sandbox[@]}" \
    --dump-dom "file://$site/indexes/probe-$page" >"$scratch/dom.html" 2>"$scratch/chromium.log" ||
    { cat "$scratch/chromium.log" >&2; exit 1; }
  hrefs=$(sed -n '/<pre id="hrefs">/,/<\/pre>/p' "$scratch/dom.html" |
    sed -e 's/.*<pre id="hrefs">//' -e 's/<\/pre>.*//' | grep '^file://' || true)
  count=0
  while IFS= read -r url; do
    [ -n "$url" ] || continue
    count=$((count + 1))
    encoded=${url#file://}
    path=$(printf '%b' "${encoded//%/\\x}")
    if [ -f "$path" ]; then
      echo "ok    $page: $url"
    else
      echo "FAIL  $page: $url leads to no film page" >&2
      failed=1
    fi
  done <<<"$hrefs"
  if [ "$count" -ne "${#names[@]}" ]; then
    echo "FAIL  $page: $count links to film pages, expected ${#names[@]}" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "test-links: every link leads to its film page"
exit "$failed"
