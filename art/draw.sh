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

# ---- Main window
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p main nav
# Title strip, 800x24: dark-blue gradient with the caption in white at the left.
convert -size 24x800 gradient:'#1d5fa8-#062a57' -rotate 90 \
  -font "$FONT" -pointsize 13 -fill white -annotate +10+17 'Korrin' \
  -fill '#9cc3ee' -pointsize 12 -annotate +62+17 '程序员工具箱' main/title.gif
# Navigation bar background, 1x64, vertical blue gradient.
convert -size 1x64 gradient:'#2d77c6-#0d4a8c' -quality 95 main/navbar.jpg
# Pin pictures, 38x15: a check box and the word 置顶 on the title strip's blue.
pin() { # $1 file, $2 tick (yes/no)
  local tick=()
  [[ $2 == yes ]] && tick=(-stroke '#1d6b1d' -strokewidth 2 -draw 'polyline 3,7 5,10 10,3')
  convert -size 38x15 xc:'#0a3a72' -fill white -stroke '#cfe0f5' -strokewidth 1 -draw 'rectangle 1,2 11,12' \
    "${tick[@]}" -stroke none -fill white -font "$FONT" -pointsize 11 -annotate +14+12 '置顶' -quality 95 "$1"
}
pin main/pin_off.jpg no
pin main/pin_on.jpg yes

# Navigation pictures, 64x64: an icon with the page caption below it, on the
# navigation bar's blue; the highlighted variant sits on a lit tile.
navpic() { # $1 name, $2 caption, $3.. icon drawing
  local name=$1 caption=$2; shift 2
  for variant in normal hot; do
    local tile=()
    [[ $variant == hot ]] && tile=(-fill '#ffffff40' -stroke '#cfe6ff' -strokewidth 1 -draw 'roundrectangle 1,1 62,62 6,6')
    convert -size 64x64 gradient:'#2d77c6-#0d4a8c' "${tile[@]}" \
      -stroke none "$@" \
      -fill white -stroke none -font "$FONT" -pointsize 12 -gravity south -annotate +0+4 "$caption" \
      -quality 95 "nav/${name}_${variant}.jpg"
  done
}
navpic home '首页' -fill '#ffd75e' -draw 'polygon 32,8 14,24 50,24' -fill '#f4f8ff' -draw 'rectangle 18,24 46,42' \
  -fill '#2d77c6' -draw 'rectangle 28,30 36,42'
navpic capture 'web 抓包' -fill none -stroke '#f4f8ff' -strokewidth 2 -draw 'circle 32,25 32,9' \
  -draw 'ellipse 32,25 7,16 0,360' -draw 'line 16,25 48,25' -stroke none -fill '#ffd75e' -draw 'circle 44,36 44,31'
navpic tools '常用工具' -fill '#f4f8ff' -draw 'roundrectangle 12,16 52,40 3,3' -fill '#ffd75e' -draw 'rectangle 12,24 52,28' \
  -fill none -stroke '#f4f8ff' -strokewidth 2 -draw 'roundrectangle 24,10 40,16 2,2'
navpic spy '窗口探测' -fill none -stroke '#f4f8ff' -strokewidth 2 -draw 'rectangle 12,10 44,36' -draw 'line 12,16 44,16' \
  -stroke '#ffd75e' -strokewidth 3 -draw 'circle 42,34 42,26' -draw 'line 47,40 53,46'
navpic about '关于' -fill '#f4f8ff' -draw 'circle 32,24 32,8' -fill '#2d77c6' -draw 'rectangle 30,21 34,33' \
  -draw 'circle 32,16 32,14'

# ---- Default skin
mkdir -p skin
# Settings button, 16x16: a small gear-like wheel.
convert -size 16x16 xc:'#0a3a72' -fill '#cfe0f5' -draw 'circle 8,8 8,2' -fill '#0a3a72' -draw 'circle 8,8 8,5' \
  -type TrueColor BMP3:skin/tool_settings.bmp
# Status line, toolbar background and border: soft blue strips.
convert -size 1x16 gradient:'#dbe9f8-#b7d0ec' -type TrueColor BMP3:skin/status_bar.bmp
convert -size 1x24 gradient:'#f0f6fd-#d3e4f6' -type TrueColor BMP3:skin/toolbar.bmp
convert -size 4x4 xc:'#0d4a8c' -type TrueColor BMP3:skin/border.bmp
# ---- Bars of 98x23 GIF buttons: sievo's toolbar (normal, hot, disabled)
# and the capture window's page bar (normal, hot).
mkdir -p sievo capture
bar_button() { # $1 file, $2 top colour, $3 bottom colour, $4 rim colour
  convert -size 98x23 gradient:"$2-$3" -fill none -stroke "$4" -draw 'roundrectangle 0,0 97,22 3,3' "$1"
}
bar_button sievo/toolbar_normal.gif '#fbfdff' '#d6e6f7' '#8db2d9'
bar_button sievo/toolbar_hot.gif '#fffaf0' '#ffe0a0' '#e0a030'
bar_button sievo/toolbar_disabled.gif '#f4f4f4' '#dcdcdc' '#b4b4b4'
bar_button capture/page_normal.gif '#f7fbff' '#cfe2f6' '#6f9fd0'
bar_button capture/page_hot.gif '#fffaf0' '#ffd98a' '#e0a030'

python3 make_cursor.py
# ---- The programs' icons (Korrin, sievo, update), each at five sizes.
bash draw_icons.sh
echo drawn
