#!/usr/bin/env bash
# Sets up what is missing, builds the x86_64 programs and starts Korrin under
# Wine with its default settings, on the current display or, when there is
# none, on a virtual one. Saves a screenshot and prints its path.
# `--arch i686` builds and starts the 32-bit release build instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/display.sh

arch=x86_64
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=${2:-}; shift 2 ;;
    --arch=*) arch=${1#--arch=}; shift ;;
    *) echo "usage: scripts/run.sh [--arch x86_64|i686]" >&2; exit 2 ;;
  esac
done
case $arch in x86_64|i686) ;; *) echo "unknown architecture: $arch" >&2; exit 2 ;; esac

bash scripts/setup.sh
cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "build/$arch" --target Korrin sievo update stage_files

korrin_ensure_display
virtual=${KORRIN_XVFB_PID:-}

stage="$root/build/$arch/stage"
(cd "$stage" && exec "$root/build/$arch/wine-run.sh" "$stage/Korrin.exe") &
korrin=$!
sleep "${KORRIN_SHOT_DELAY:-8}"
mkdir -p build/$arch/screenshots
shot="$root/build/$arch/screenshots/run.png"
import -window root "$shot"
echo "screenshot: $shot"

if [ -n "$virtual" ]; then
  WINEPREFIX="$root/build/$arch/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  kill "$virtual" 2>/dev/null || true
else
  echo "Korrin is running on $DISPLAY; close it to end this script."
  wait "$korrin" || true
fi
