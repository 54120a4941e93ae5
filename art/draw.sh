#!/usr/bin/env bash
# Draws the pictures stored with the programs. Run it again after changing a
# picture; the results are committed beside this script and linked into the
# programs as resources. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p skin titlebar check

# Skinned button: a soft blue face with a darker rim (normal) and a warm glow (hot).
convert -size 80x24 gradient:'#f4f9ff-#cfe2f6' -fill none -stroke '#7aa7d4' -draw 'rectangle 0,0 79,23' \
  -type TrueColor BMP3:skin/button_normal.bmp
convert -size 80x24 gradient:'#fff8e6-#ffd98a' -fill none -stroke '#e0a030' -draw 'rectangle 0,0 79,23' \
  -type TrueColor BMP3:skin/button_hot.bmp
convert -size 80x24 gradient:'#ffd98a-#fff0c8' -fill none -stroke '#c08020' -draw 'rectangle 0,0 79,23' \
  -type TrueColor BMP3:skin/button_pressed.bmp

# Check pictures, 16x16: an empty or ticked box; the hover pair has a blue rim.
box() { # $1 file, $2 rim colour, $3 tick (yes/no)
  local tick=()
  [[ $3 == yes ]] && tick=(-stroke '#1d6b1d' -strokewidth 2 -draw 'polyline 4,8 7,11 12,4')
  convert -size 16x16 xc:white -fill white -stroke "$2" -strokewidth 1 -draw 'rectangle 1,1 14,14' \
    "${tick[@]}" -quality 95 "$1"
}
box check/off.jpg '#555555' no
box check/off_hot.jpg '#2f7fd8' no
box check/on.jpg '#555555' yes
box check/on_hot.jpg '#2f7fd8' yes

# Title-bar buttons, 19x17: blue faces with a white glyph.
face() { # $1 file, $2 top colour, $3 bottom colour, $4.. glyph drawing
  local out=$1 top=$2 bottom=$3; shift 3
  convert -size 19x17 gradient:"$top-$bottom" -fill none -stroke '#0b2f5e' -draw 'rectangle 0,0 18,16' \
    -stroke white -strokewidth 2 "$@" "$out"
}
cross=(-draw 'line 6,5 12,11' -draw 'line 12,5 6,11')
dash=(-draw 'line 5,11 13,11')
face titlebar/close_normal.gif '#3b78c4' '#1c4f94' "${cross[@]}"
face titlebar/close_hot.gif '#e0584a' '#b0281c' "${cross[@]}"
face titlebar/close_pressed.gif '#9c2016' '#c84a3c' "${cross[@]}"
face titlebar/min_normal.gif '#3b78c4' '#1c4f94' "${dash[@]}"
face titlebar/min_hot.gif '#5c96dc' '#2f68b0' "${dash[@]}"
face titlebar/min_pressed.gif '#1c4f94' '#3b78c4' "${dash[@]}"
convert -size 19x17 gradient:'#3b78c4-#1c4f94' -fill none -stroke '#0b2f5e' -draw 'rectangle 0,0 18,16' \
  -stroke white -strokewidth 1 -draw 'rectangle 5,4 13,12' -draw 'line 5,5 13,5' -type TrueColor BMP3:titlebar/max.bmp
echo drawn
