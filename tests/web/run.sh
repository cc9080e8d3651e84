#!/bin/sh
# The web page in Chromium and Firefox against orvex-replay. $1 is the
# orvex-replay of a native build, in which the tests' tool is built too.
# Builds the page with web.sh and takes puppeteer-core (which drives both
# browsers, and downloads none) from npm.
# When the tests cannot run at all it says why, also into the file
# $ORVEX_STAGE_REASON when that is set, and exits with 77.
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
cannot_run() {
  echo "web tests cannot run: $*"
  [ -z "${ORVEX_STAGE_REASON:-}" ] || echo "$*" >"$ORVEX_STAGE_REASON"
  exit 77
}
# Debian's npm trusts the certificates Debian trusts, the system's store,
# unless told otherwise.
if [ -z "${NODE_EXTRA_CA_CERTS:-}${npm_config_cafile:-}${NPM_CONFIG_CAFILE:-}" ] &&
  dpkg -S "$(command -v npm)" 2>/dev/null | grep -q '^npm:' && [ -f /etc/ssl/certs/ca-certificates.crt ]; then
  export npm_config_cafile=/etc/ssl/certs/ca-certificates.crt
fi
# npm's own logs go beside what it said, not into its cache.
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  if ! (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm_config_logs_dir="$PWD/logs" \
    npm install --no-audit --no-fund --loglevel=error "puppeteer-core@$WEB_TEST_NPM_PUPPETEER" >npm.log 2>&1); then
    why="$(grep -Eo '(SELF_SIGNED_CERT_IN_CHAIN|UNABLE_TO_GET_ISSUER_CERT_LOCALLY|UNABLE_TO_VERIFY_LEAF_SIGNATURE|CERT_[A-Z_]+)' \
      "$node_dir/npm.log" | head -n 1)" || true
    if [ -n "$why" ]; then
      cannot_run "npm could not install puppeteer-core: $why, a certificate npm does not trust; give it the" \
        "certificate authority's file with NODE_EXTRA_CA_CERTS=FILE or npm config set cafile FILE (see $node_dir/npm.log)"
    fi
    cannot_run "npm could not install puppeteer-core (see $node_dir/npm.log)"
  fi
fi
# What the tests take from the build of orvex-replay besides it: the
# converter, and the tool that reads scripts and PNGs for them and writes
# PNGs (tests/web/tool/).
build="$(dirname "$replay")/.."
if ! cmake --build "$build" -j "$(nproc)" --target orvex-convert orvex_web_test_tool >"$build/web-tools.log" 2>&1; then
  cat "$build/web-tools.log" >&2
  echo "web tests: cannot build orvex-convert and orvex_web_test_tool in $build (a build with ORVEX_TESTS)" >&2
  exit 1
fi
# The browser profiles, the replays' folders and the browsers' own files all
# go in a temporary folder of this run, removed however the run ends.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvex-web-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM
TMPDIR="$scratch" node tests/web/web_test.mjs "$node_dir/node_modules/puppeteer-core" build/web/orvex.html "$replay"
