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
wine_run="$root/build/$arch/wine-run.sh"
export WINEPREFIX="$root/build/$arch/wineprefix"
# The Wine prefix is made (or brought up to date) before Korrin starts, so
# that Wine's "updating the configuration" box is gone by then.
echo "preparing the Wine prefix $WINEPREFIX"
"$wine_run" cmd /c exit 0 >/dev/null 2>&1 || true

(cd "$stage" && exec "$wine_run" "$stage/Korrin.exe") &
korrin=$!

# Korrin's main window: a mapped top-level window named "Korrin".
main_window_shown() {
  xwininfo -name Korrin 2>/dev/null | grep -q 'Map State: IsViewable'
}
deadline=$((SECONDS + ${KORRIN_START_TIMEOUT:-120}))
until main_window_shown; do
  if ! kill -0 "$korrin" 2>/dev/null; then
    echo "Korrin ended before its main window showed" >&2
    exit 1
  fi
  if ((SECONDS >= deadline)); then
    echo "Korrin's main window did not show within ${KORRIN_START_TIMEOUT:-120} s" >&2
    break
  fi
  sleep 0.2
done
# Its first activation opens the home page and the logo wall: let it paint.
sleep 1

mkdir -p "build/$arch/screenshots"
shot="$root/build/$arch/screenshots/run.png"
import -window root "$shot"
echo "screenshot: $shot"

if [ -n "$virtual" ]; then
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  kill "$virtual" 2>/dev/null || true
  echo "there is no display here, so Korrin ran on a virtual one and has been ended; the screenshot shows it"
else
  echo "Korrin is running on $DISPLAY; close it to end this script."
  wait "$korrin" || true
fi
