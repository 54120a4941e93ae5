#!/usr/bin/env bash
# Runs the encoding benchmark on a 10 MB GBK text and iconv on the same data.
# Build first (scripts/test.sh or cmake --build build/x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/x86_64"
data="$build/bench-gbk.txt"
python3 - "$data" <<'PY'
import random, sys
random.seed(7)
words = "程序员工具箱窗口探测编码转换简体繁體网页抓包进制键码截图图标提取你好世界中文"
pieces = []
size = 0
while size < 10_000_000:
    piece = "".join(random.choice(words) for _ in range(20)) + " abc 123, "
    pieces.append(piece)
    size += len(piece.encode("gbk"))
open(sys.argv[1], "wb").write("".join(pieces).encode("gbk")[:10_000_000])
PY
source "$root/scripts/display.sh"
korrin_ensure_display
"$build/wine-run.sh" "$build/bench/encoding_bench.exe" "Z:${data//\//\\}"
start=$(date +%s.%N)
iconv -f GBK -t UTF-8 "$data" > /dev/null
end=$(date +%s.%N)
python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print(f'iconv GBK->UTF-8                   {10/s:8.1f} MB/s  ({s:.3f} s for 10.0 MB)')" "$start" "$end"
[ -n "${KORRIN_XVFB_PID:-}" ] && kill "$KORRIN_XVFB_PID" || true
