#!/usr/bin/env bash
# Sets up what is missing, builds the x86_64 programs and starts Korrin under
# Wine with its default settings, on the current display or, when there is
# none, on a virtual one. Saves a screenshot and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/display.sh

bash scripts/setup.sh
cmake -S . -B build/x86_64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/x86_64 --target Korrin sievo update stage_files

korrin_ensure_display
virtual=${KORRIN_XVFB_PID:-}

stage="$root/build/x86_64/stage"
(cd "$stage" && exec "$root/build/x86_64/wine-run.sh" "$stage/Korrin.exe") &
korrin=$!
sleep "${KORRIN_SHOT_DELAY:-8}"
mkdir -p build/x86_64/screenshots
shot="$root/build/x86_64/screenshots/run.png"
import -window root "$shot"
echo "screenshot: $shot"

if [ -n "$virtual" ]; then
  WINEPREFIX="$root/build/x86_64/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  kill "$virtual" 2>/dev/null || true
else
  echo "Korrin is running on $DISPLAY; close it to end this script."
  wait "$korrin" || true
fi
