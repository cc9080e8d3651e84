#!/bin/sh
# Builds ORVEX as one web page, build/web/orvex.html, that opens from disk
# or from any web server with no other file beside it, and as an app that
# installs and runs offline, build/web/app/. The fonts are made by the
# generator of a native build first, the app's icons by its orvex-convert.
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $WEB_PACKAGES
jobs="$(nproc)"
cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DORVEX_DESKTOP=OFF -DORVEX_TESTS=OFF \
  -DORVEX_BENCH=OFF >/dev/null
cmake --build build/web-host --target orvex-fontgen orvex-convert -j "$jobs"
# The icon sprite enlarged SCALE times, colour 0 transparent, as DIR/NAME;
# an icon as it was is left alone, so that nothing made of it is made again.
icon() {
  build/web-host/app/orvex-convert -t -s "$1" -o "$2" data/orvex.TPS
  if cmp -s "$2/orvex.png" "$2/$3"; then rm "$2/orvex.png"; else mv "$2/orvex.png" "$2/$3"; fi
}
# The icon enlarged SCALE times and centred on a square of SIZE pixels of
# colour 0, as DIR/NAME: for a ground of the system's own, or its shape.
square_icon() {
  square="$(mktemp -d)"
  build/web-host/app/orvex-convert -s "$1" -o "$square" data/orvex.TPS
  node src/backends/web/square_icon.mjs "$square/orvex.png" "$2" "$3/$4"
  rm -r "$square"
}
# The favicon, at 32 and 64 pixels, and the touch icon.
icons="$PWD/build/web-host/icons"
mkdir -p "$icons"
icon 1 "$icons" 32x32.png
icon 2 "$icons" 64x64.png
square_icon 5 180 "$icons" touch-icon.png
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cmake -S . -B build/web-wasm -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DORVEX_FONTGEN="$PWD/build/web-host/orvex-fontgen" -DORVEX_ICON_DIR="$icons" >/dev/null
cmake --build build/web-wasm --target orvex-page -j "$jobs"
mkdir -p build/web
cp build/web-wasm/app/orvex.html build/web/orvex.html
echo "web page: build/web/orvex.html"

# The same page as an app, for a static web server (over https, or from
# localhost): a web app manifest with the icon of data/orvex.TPS, and a
# service worker that keeps the files for use offline. VERSION, a digest of
# the build's files, names the worker's cache and stands in the page, which
# tells by it that a newer build has taken over (page/app_worker.js).
app=build/web/app
web=src/backends/web
rm -rf "$app"
mkdir -p "$app"
sed 's#^<title>ORVEX</title>$#&\n<link rel="manifest" href="manifest.webmanifest">\n<meta name="orvex-version" content="@VERSION@">#' \
  build/web/orvex.html >"$app/index.html.in"
grep -q 'rel="manifest"' "$app/index.html.in"
icon 6 "$app" icon-192.png
icon 16 "$app" icon-512.png
square_icon 9 512 "$app" icon-maskable-512.png
# The README's pictures of the page (tests/web/readme_shot.mjs) are the
# screenshots of the install dialog; the manifest names their sizes.
cp docs/web.png "$app/screenshot-wide.png"
cp docs/web-phone.png "$app/screenshot-narrow.png"
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
sed -e "s/@WIDE@/$(png_size "$app/screenshot-wide.png")/" -e "s/@NARROW@/$(png_size "$app/screenshot-narrow.png")/" \
  "$web/manifest.webmanifest" >"$app/manifest.webmanifest"
version="$(cat "$app/index.html.in" "$app/manifest.webmanifest" "$app"/*.png "$web/sw.js" | sha256sum | cut -c1-16)"
sed "s/@VERSION@/$version/" "$app/index.html.in" >"$app/index.html"
rm "$app/index.html.in"
sed "s/@VERSION@/$version/" "$web/sw.js" >"$app/sw.js"
echo "web app: $app/ (index.html, manifest.webmanifest, sw.js, icons)"
