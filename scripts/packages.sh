# Installs the Debian packages named in "$@" that are missing. Sourced by
# run.sh and test.sh; every package ORVEX needs is named there.
ensure_packages() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages:$missing"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Run as root (or install sudo) to install:$missing" >&2
      exit 1
    fi
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# What the program needs to build and run.
BUILD_PACKAGES="cmake make g++ pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libgif-dev hershey-fonts-data console-setup-linux"
# What the tests, the sanitizer build, the fuzzers and the benchmarks add.
TEST_PACKAGES="clang-format libgtest-dev libbenchmark-dev clang libclang-rt-14-dev man-db dpkg-dev lintian appstream time xvfb xdotool x11-utils imagemagick"
# What bench/desktop_compare.sh adds: an X server without a screen and the
# X libraries its probe reads the screen with.
BENCH_PACKAGES="xvfb x11-utils libx11-dev libxext-dev libxdamage-dev libxtst-dev"
# What the web page (web.sh) and its tests in real browsers add; those
# read the PNGs of Go's image tests (PngSuite among them) as the converter does.
WEB_PACKAGES="emscripten nodejs esbuild"
WEB_TEST_PACKAGES="chromium firefox-esr golang-1.19-src"
# From npm, for the browser tests: drives Chromium and Firefox (a version
# that runs on Debian's Node 18).
WEB_TEST_NPM_PUPPETEER="23.11.1"
