#!/usr/bin/env bash
# Draws the three programs' icons (icons/korrin.ico, icons/sievo.ico,
# icons/update.ico), each at 16, 24, 32, 48 and 256 pixels. Every picture is
# drawn afresh at its size from one drawing on a 256-pixel canvas, so the
# small ones stay sharp; lines are at least about 1.5 pixels wide whatever
# the size. ImageMagick writes the 256-pixel image into the icon file as PNG
# and the others as 32-bit bitmaps with alpha. Called by draw.sh.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
sizes=(16 24 32 48 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A line width on the 256 canvas: $1 at full size, but never under $2
# pixels once drawn at $size.
width() { awk -v w="$1" -v m="$2" -v s="$size" 'BEGIN { v = m * 256 / s; print (w > v ? w : v) }'; }

# Korrin: a program window (blue caption, white body) with an orange
# crosshair over its lower right, the spy's picker: a ring, a dot in its
# middle and four ticks.
korrin() {
  local frame cross c=168 r=60 dot=12
  frame=$(width 12 1) cross=$(width 16 1.6)
  # At 16 pixels the crosshair sits on whole pixels, one pixel wide.
  ((size == 16)) && c=160 r=64 dot=16 cross=16
  echo "fill '#1d5fa8' stroke '#0b3a70' stroke-width $frame roundrectangle 16,24 240,216 18,18
        fill '#f4f8ff' stroke none rectangle 24,80 232,208
        fill none stroke '#ffffff' stroke-width $frame line 44,52 128,52
        fill '#ffffffc0' stroke '#e8590c' stroke-width $cross circle $c,$c $c,$((c - r))
        fill '#e8590c' stroke none circle $c,$c $c,$((c - dot))
        stroke '#e8590c' stroke-width $cross line $c,$((c - r - 24)) $c,$((c - r + 20))
        line $c,$((c + r - 20)) $c,$((c + r + 24)) line $((c - r - 24)),$c $((c - r + 20)),$c
        line $((c + r - 20)),$c $((c + r + 24)),$c"
}

# sievo: a teal globe with white meridian and equator; the parallels only
# where there is room for them.
sievo() {
  local rim line parallels=""
  rim=$(width 12 1) line=$(width 10 1)
  ((size >= 32)) && parallels="line 34,76 222,76 line 34,180 222,180"
  echo "fill '#1b8fa6' stroke '#0e5c6b' stroke-width $rim circle 128,128 128,12
        fill none stroke '#ffffff' stroke-width $line ellipse 128,128 50,114 0,360
        line 128,16 128,240 line 16,128 240,128 $parallels"
}

# update: a white arrow pointing down in a green circle.
update() {
  local rim
  rim=$(width 12 1)
  echo "fill '#2e9e4f' stroke '#1d6b33' stroke-width $rim circle 128,128 128,12
        fill '#ffffff' stroke none rectangle 104,52 152,136
        polygon 56,126 200,126 128,206"
}

for icon in korrin sievo update; do
  pictures=()
  for size in "${sizes[@]}"; do
    scale=$(awk -v s="$size" 'BEGIN { print s / 256 }')
    convert -size "${size}x${size}" xc:none -draw "scale $scale,$scale $($icon)" "PNG32:$work/$icon-$size.png"
    pictures+=("$work/$icon-$size.png")
  done
  convert "${pictures[@]}" "icons/$icon.ico"
done
