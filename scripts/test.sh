#!/usr/bin/env bash
# Sets up what is missing, builds both architectures and runs every test.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/display.sh

bash scripts/setup.sh

t0=$(date +%s)
for arch in x86_64 i686; do
  echo "== build $arch"
  cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "build/$arch"
done
t1=$(date +%s)
echo "== built both architectures in $((t1 - t0)) s"

korrin_ensure_display
cleanup() {
  WINEPREFIX="$root/build/x86_64/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "${KORRIN_XVFB_PID:-}" ] && kill "$KORRIN_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

echo "== test x86_64 under Wine"
status=0
(cd build/x86_64 && ctest --output-on-failure) || status=$?
t2=$(date +%s)
echo "== tests ran in $((t2 - t1)) s; screenshots in build/x86_64/screenshots"
exit $status
