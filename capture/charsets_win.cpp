// Charset conversions with Windows.
#include <windows.h>

#include <algorithm>

#include "capture/charsets.h"

namespace capture {

namespace {

std::wstring WideOf(std::string_view bytes, unsigned page, DWORD flags) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(page, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(page, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

std::string BytesOf(const std::wstring& wide, unsigned page) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Every page here reads ASCII as ASCII, and most texts of a message are.
bool Ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool ToUtf8Exact(std::string_view bytes, unsigned page, std::string* utf8) {
  if (Ascii(bytes)) {
    utf8->assign(bytes);
    return true;
  }
  utf8->clear();
  const std::wstring wide = WideOf(bytes, page, MB_ERR_INVALID_CHARS);
  if (wide.empty()) return false;
  if (page == kUtf8Page) {
    utf8->assign(bytes);
    return true;
  }
  if (BytesOf(wide, page) != bytes) return false;
  *utf8 = BytesOf(wide, kUtf8Page);
  return true;
}

std::string ToUtf8(std::string_view bytes, unsigned page) {
  return Ascii(bytes) ? std::string(bytes) : BytesOf(WideOf(bytes, page, 0), kUtf8Page);
}

std::string FromUtf8(std::string_view utf8, unsigned page) {
  return Ascii(utf8) ? std::string(utf8) : BytesOf(WideOf(utf8, kUtf8Page, 0), page);
}

}  // namespace capture
