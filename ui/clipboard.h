// The clipboard: GBK text, and the bitmap as CF_DIB bytes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/gbk.h"

namespace ui {

// Clipboard text (GBK); empty when there is none.
std::string ClipboardText();
// Clipboard text as it is, for text that GBK may not hold; empty when there
// is none or it is longer than `max_chars`, which is checked before it is
// copied.
std::wstring ClipboardUnicodeText(size_t max_chars);
bool SetClipboardText(HWND owner, std::string_view gbk);
// The clipboard's bitmap as CF_DIB bytes; empty when it holds none.
Bytes ClipboardDib(HWND owner);

}  // namespace ui
