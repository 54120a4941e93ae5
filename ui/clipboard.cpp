/*
 * Copies text and bitmaps between the system clipboard and the program's own strings and bytes,
 * closing the clipboard again on every path that opened it.
 */
#include "ui/clipboard.h"

#include "ui/text.h"

namespace ui {

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Gbk(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(HWND owner, std::string_view gbk) {
  std::wstring wide = Wide(gbk);
  // The extra character is the terminating zero that CF_UNICODETEXT requires.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  // Once SetClipboardData succeeds the system owns the memory and it must not be freed; after a
  // failure it is still ours.
  if (!ok) GlobalFree(memory);
  CloseClipboard();
  return ok;
}

Bytes ClipboardDib(HWND owner) {
  Bytes dib;
  if (!OpenClipboard(owner)) return dib;
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    const SIZE_T size = GlobalSize(data);
    if (const auto* p = static_cast<const unsigned char*>(GlobalLock(data))) {
      dib.assign(p, p + size);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return dib;
}

}  // namespace ui
