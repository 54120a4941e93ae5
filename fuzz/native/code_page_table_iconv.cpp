// The code page tables from iconv, for the native fuzz build, which has no
// Windows: the same function as core/code_page_table_win.cpp.
#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

#include "core/code_page_table.h"

namespace core {

namespace {

const char* IconvName(unsigned code_page) {
  switch (code_page) {
    case 936: return "CP936";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    case 1252: return "CP1252";
    case 1251: return "CP1251";
    case 20866: return "KOI8-R";
    case 20932: return "EUC-JP";
    case 28591: return "ISO-8859-1";
    case 28595: return "ISO-8859-5";
    case 874: return "CP874";
    default: return nullptr;
  }
}

// Converts exactly `in` bytes; the output's length, or -1.
long Convert(const char* from, const char* to, const char* in, size_t length, char* out, size_t room) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t left = length, space = room;
  const size_t r = iconv(cd, &src, &left, &dst, &space);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || left != 0) return -1;
  return static_cast<long>(dst - out);
}

bool ReadWithIconv(unsigned code_page, const unsigned char* bytes, size_t length, char16_t* unit) {
  char out[8];
  const long n = Convert(IconvName(code_page), "UTF-16LE", reinterpret_cast<const char*>(bytes), length, out, sizeof(out));
  if (n != 2) return false;
  *unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
  return true;
}

size_t WriteWithIconv(unsigned code_page, char16_t unit, unsigned char bytes[2]) {
  const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  char out[8];
  const long n = Convert("UTF-16LE", IconvName(code_page), in, 2, out, sizeof(out));
  if (n < 1 || n > 2) return 0;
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
  std::unique_ptr<CodePageTable> table;
  if (IconvName(code_page)) table = std::make_unique<CodePageTable>(code_page, ReadWithIconv, WriteWithIconv);
  return tables.emplace(code_page, std::move(table)).first->second.get();
}

}  // namespace core
