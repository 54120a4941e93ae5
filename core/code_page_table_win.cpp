// The code page tables from Windows' own conversion.
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "core/code_page_table.h"

namespace core {

namespace {

size_t WriteWithWindows(unsigned code_page, char16_t unit, unsigned char bytes[2]);

// A character of the page: what Windows reads the bytes as. Bytes it reads
// only when not asked to refuse what is undefined (Shift-JIS's A0 and FD
// to FF, GBK's FF, as characters of the Private Use Area) count where it
// writes that character back as the same bytes; its default character
// ("?", a middle dot) never does.
bool ReadWithWindows(unsigned code_page, const unsigned char* bytes, size_t length, char16_t* unit) {
  const char* text = reinterpret_cast<const char*>(bytes);
  wchar_t out[2] = {};
  int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), out, 2);
  if (n == 1) {
    *unit = static_cast<char16_t>(out[0]);
    return true;
  }
  n = MultiByteToWideChar(code_page, 0, text, static_cast<int>(length), out, 2);
  if (n != 1 || out[0] == L'?' || out[0] == 0x30FB || out[0] == 0xFFFD) return false;
  unsigned char again[2] = {};
  if (WriteWithWindows(code_page, static_cast<char16_t>(out[0]), again) != length ||
      std::memcmp(again, bytes, length) != 0)
    return false;
  *unit = static_cast<char16_t>(out[0]);
  return true;
}

size_t WriteWithWindows(unsigned code_page, char16_t unit, unsigned char bytes[2]) {
  const wchar_t in = static_cast<wchar_t>(unit);
  char out[4] = {};
  BOOL defaulted = FALSE;
  const int n = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, &in, 1, out, sizeof(out), nullptr, &defaulted);
  if (n < 1 || n > 2 || defaulted) return 0;
  bytes[0] = static_cast<unsigned char>(out[0]);
  bytes[1] = static_cast<unsigned char>(out[1]);
  return static_cast<size_t>(n);
}

}  // namespace

const CodePageTable* SystemCodePage(unsigned code_page) {
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<CodePageTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto at = tables.find(code_page);
  if (at != tables.end()) return at->second.get();
  CPINFO info{};
  std::unique_ptr<CodePageTable> table;
  if (IsValidCodePage(code_page) && GetCPInfo(code_page, &info) && info.MaxCharSize <= 2)
    table = std::make_unique<CodePageTable>(code_page, ReadWithWindows, WriteWithWindows);
  return tables.emplace(code_page, std::move(table)).first->second.get();
}

}  // namespace core
