#include "ui/clipboard.h"

#include <cwchar>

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

std::wstring ClipboardUnicodeText(size_t max_chars) {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The block's size bounds the text, whether or not it ends in a zero.
    const size_t room = GlobalSize(data) / sizeof(wchar_t);
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const size_t length = wcsnlen(wide, room);
      if (length <= max_chars) text.assign(wide, length);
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
