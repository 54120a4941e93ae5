// Charset conversions with iconv, for the native fuzz build, which has no
// Windows: the same functions as capture/charsets_win.cpp.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "capture/charsets.h"

namespace capture {

namespace {

const char* IconvName(unsigned page) {
  switch (page) {
    case kUtf8Page: return "UTF-8";
    case kGbkPage: return "CP936";
    case 54936: return "GB18030";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    case 28591: return "ISO-8859-1";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    default: return "UTF-8";
  }
}

// Converts; with `exact`, false at the first byte that does not convert,
// else such a byte becomes '?'.
bool Convert(std::string_view in, const char* from, const char* to, bool exact, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[4096];
  bool ok = true;
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof(buffer);
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      if (exact) break;
      out->push_back('?');
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return ok || !exact;
}

}  // namespace

bool ToUtf8Exact(std::string_view bytes, unsigned page, std::string* utf8) {
  std::string again;
  return Convert(bytes, IconvName(page), "UTF-8", true, utf8) &&
         Convert(*utf8, "UTF-8", IconvName(page), true, &again) && again == bytes;
}

std::string ToUtf8(std::string_view bytes, unsigned page) {
  std::string out;
  Convert(bytes, IconvName(page), "UTF-8", false, &out);
  return out;
}

std::string FromUtf8(std::string_view utf8, unsigned page) {
  std::string out;
  Convert(utf8, "UTF-8", IconvName(page), false, &out);
  return out;
}

}  // namespace capture
