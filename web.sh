#!/bin/sh
# Builds ORVEX as one web page, build/web/orvex.html, that opens from disk
# or from any web server with no other file beside it. The fonts are made by
# the generator of a native build first.
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $WEB_PACKAGES
jobs="$(nproc)"
cmake -S . -B build/web-host -DCMAKE_BUILD_TYPE=Release -DORVEX_DESKTOP=OFF -DORVEX_TESTS=OFF \
  -DORVEX_BENCH=OFF >/dev/null
cmake --build build/web-host --target orvex-fontgen orvex-convert -j "$jobs"
# The favicon: the icon sprite at 32 and 64 pixels, colour 0 transparent.
icons="$PWD/build/web-host/icons"
mkdir -p "$icons"
for scale in 1 2; do
  size=$((32 * scale))
  build/web-host/app/orvex-convert -t -s "$scale" -o "$icons" data/orvex.TPS
  mv "$icons/orvex.png" "$icons/${size}x${size}.png"
done
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cmake -S . -B build/web-wasm -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DORVEX_FONTGEN="$PWD/build/web-host/orvex-fontgen" -DORVEX_ICON_DIR="$icons" >/dev/null
cmake --build build/web-wasm --target orvex-web -j "$jobs"
mkdir -p build/web
cp build/web-wasm/app/orvex.html build/web/orvex.html
echo "web page: build/web/orvex.html"
