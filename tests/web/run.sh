#!/bin/sh
# The web page in Chromium and Firefox against orvex-replay. $1 is the
# orvex-replay of a native build. Builds the page with web.sh and takes
# puppeteer-core (which drives both browsers, and downloads none) from npm.
set -eu
cd "$(dirname "$0")/../.."
replay="$1"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $WEB_TEST_PACKAGES
# Node's own npm, where Node came with one; Debian's otherwise.
command -v npm >/dev/null 2>&1 || ensure_packages npm
sh web.sh
node_dir=build/web-node
mkdir -p "$node_dir"
[ -f "$node_dir/package.json" ] || echo '{"private": true}' >"$node_dir/package.json"
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  if ! (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error \
    "puppeteer-core@$WEB_TEST_NPM_PUPPETEER" >npm.log 2>&1); then
    echo "web tests skipped: npm could not install puppeteer-core (see $node_dir/npm.log)"
    exit 0
  fi
fi
node tests/web/web_test.mjs "$node_dir/node_modules/puppeteer-core" build/web/orvex.html "$replay"
