// The clipboard: GBK text, and the bitmap as CF_DIB bytes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/gbk.h"

namespace ui {

// Clipboard text (GBK); empty when there is none.
std::string ClipboardText();
bool SetClipboardText(HWND owner, std::string_view gbk);
// The clipboard's bitmap as CF_DIB bytes; empty when it holds none.
Bytes ClipboardDib(HWND owner);

}  // namespace ui
