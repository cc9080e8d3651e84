#!/bin/sh
# tests/web/run.sh when npm cannot install puppeteer-core: it exits with 77
# and gives its reason, also in $ORVEX_STAGE_REASON, naming the certificate
# settings when a certificate is what npm lacks; Debian's npm is given the
# system's certificate store. The checkout is a copy whose
# packages and web.sh are stand-ins and whose npm fails as a case says.
# Argument: the source tree.
set -eu
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
failures=0

checkout="$work/checkout" tools="$work/tools"
mkdir -p "$checkout/scripts" "$checkout/tests/web" "$tools"
cp "$source_dir/tests/web/run.sh" "$checkout/tests/web/run.sh"
printf 'ensure_packages() { :; }\nWEB_TEST_PACKAGES=""\nWEB_TEST_NPM_PUPPETEER=1\n' >"$checkout/scripts/packages.sh"
: >"$checkout/web.sh"
cat >"$tools/npm" <<'STAND_IN'
#!/bin/sh
echo "cafile: ${npm_config_cafile:-none}"
echo "npm error code $CASE_NPM"
exit 1
STAND_IN
# dpkg -S: the npm is Debian's package npm when $CASE_DEBIAN is set.
cat >"$tools/dpkg" <<'STAND_IN'
#!/bin/sh
[ -n "${CASE_DEBIAN:-}" ] || exit 1
echo "npm: $2"
STAND_IN
chmod +x "$tools/npm" "$tools/dpkg"

# case NPM_ERROR TEXT...: run.sh exits 77 and its reason holds each TEXT.
case_() {
  error="$1"
  shift
  status=0
  rm -rf "$checkout/build"
  (cd "$checkout" && env -u NODE_EXTRA_CA_CERTS -u npm_config_cafile -u NPM_CONFIG_CAFILE \
    PATH="$tools:$PATH" CASE_NPM="$error" ORVEX_STAGE_REASON="$work/reason" \
    sh tests/web/run.sh replay) >"$work/out" 2>&1 || status=$?
  reason="$(cat "$work/reason" 2>/dev/null || true)"
  for text in "$@"; do
    case "$reason" in *"$text"*) ;; *) status="$status, no '$text'" ;; esac
  done
  if [ "$status" != 77 ]; then
    echo "$error: status $status; said: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}

case_ SELF_SIGNED_CERT_IN_CHAIN "npm could not install puppeteer-core" SELF_SIGNED_CERT_IN_CHAIN \
  NODE_EXTRA_CA_CERTS "npm config set cafile" build/web-node/npm.log
case_ UNABLE_TO_GET_ISSUER_CERT_LOCALLY UNABLE_TO_GET_ISSUER_CERT_LOCALLY NODE_EXTRA_CA_CERTS
case_ ENOTFOUND "npm could not install puppeteer-core (see build/web-node/npm.log)"
# Debian's npm is given the system's certificate store; another is left alone.
grep -qx "cafile: none" "$checkout/build/web-node/npm.log" || { echo "another npm got a cafile" >&2; failures=$((failures + 1)); }
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
  export CASE_DEBIAN=yes
  case_ ENOTFOUND "npm could not install puppeteer-core"
  grep -qx "cafile: /etc/ssl/certs/ca-certificates.crt" "$checkout/build/web-node/npm.log" ||
    { echo "Debian's npm was not given the system's certificates" >&2; failures=$((failures + 1)); }
fi
[ "$failures" = 0 ] || exit 1
echo "the web tests name why npm could not give them puppeteer-core, and exit with 77"
