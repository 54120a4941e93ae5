// GBK to and from wide text with iconv, for the native fuzz build, which
// has no Windows: the two functions of ui/text.cpp the portable code uses.
#include <iconv.h>

#include <string>

#include "ui/text.h"

namespace ui {

namespace {

// Converts, each byte that does not convert given as `bad`.
template <typename Out, typename In>
Out Convert(const In& in, const char* from, const char* to, typename Out::value_type bad) {
  Out out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  size_t left = in.size() * sizeof(typename In::value_type);
  while (left > 0) {
    typename Out::value_type buffer[1024];
    char* dst = reinterpret_cast<char*>(buffer);
    size_t room = sizeof(buffer);
    const size_t done = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, (sizeof(buffer) - room) / sizeof(buffer[0]));
    if (done == static_cast<size_t>(-1) && (sizeof(buffer) - room) == 0) {
      out += bad;
      const size_t step = sizeof(typename In::value_type);
      src += step;
      left -= step;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::wstring Wide(std::string_view gbk) { return Convert<std::wstring>(gbk, "CP936", "WCHAR_T", L'?'); }

std::string Gbk(std::wstring_view wide) { return Convert<std::string>(wide, "WCHAR_T", "CP936", '?'); }

}  // namespace ui
