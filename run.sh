#!/usr/bin/env bash
# Installs what is missing, builds, runs both commands on the bundled example site, and checks the
# example of what check finds.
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
echo
echo "What check finds in examples/check:"
./build/default/orvandex-cli check examples/check
echo
echo "The window: ./build/default/src/qt/orvandex"
