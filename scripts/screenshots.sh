#!/usr/bin/env bash
# Takes the README's pictures anew from the real programs under a virtual
# display (Xvfb) and stores them in docs/: each page of Korrin, sievo, the
# screen-capture overlay and the updater, one window a picture.
#   scripts/screenshots.sh [--arch x86_64|i686]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/display.sh
arch=x86_64
[ "${1:-}" = --arch ] && arch=${2:-x86_64}

bash scripts/setup.sh
cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "build/$arch" --target screenshot_tour

# Always a virtual display of its own: the pictures must not show the
# user's desktop, and the tour moves the mouse.
unset DISPLAY
korrin_ensure_display
trap '[ -n "${KORRIN_XVFB_PID:-}" ] && kill "$KORRIN_XVFB_PID" 2>/dev/null || true' EXIT

out="$root/build/$arch/tour"
rm -rf "$out"
mkdir -p "$out"
stage=$(echo "Z:$root/build/$arch/stage" | tr / '\\')
(cd "build/$arch" && KORRIN_STAGE="$stage" ./wine-run.sh tests/screenshot_tour.exe "$(echo "Z:$out" | tr / '\\')")

mkdir -p docs
for png in "$out"/*.png; do
  # Smaller files: at most 256 colours, no metadata.
  convert "$png" -strip -colors 256 "PNG8:docs/$(basename "$png")"
done
ls -l docs/*.png
