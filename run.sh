#!/usr/bin/env bash
# Installs what is missing, builds, and runs both commands on the bundled example site.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target orvandex-cli orvandex

site=examples/site
./build/default/orvandex-cli make-indexes "$site"
./build/default/orvandex-cli make-search-file "$site"
echo
echo "Output: $site/index.html, $site/indexes/ and $site/search.txt"
echo "The window: ./build/default/src/qt/orvandex"
