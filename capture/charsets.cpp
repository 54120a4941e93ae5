#include "capture/charsets.h"

#include <map>

namespace capture {

unsigned CodePageOfCharset(const std::string& charset) {
  static const std::map<std::string, unsigned> kPages = {
      {"utf-8", kUtf8Page},  {"utf8", kUtf8Page},    {"gbk", kGbkPage},       {"gb2312", kGbkPage},
      {"x-gbk", kGbkPage},   {"cp936", kGbkPage},    {"windows-936", kGbkPage}, {"gb18030", 54936},
      {"big5", 950},         {"shift_jis", 932},     {"euc-kr", 949},         {"iso-8859-1", 28591},
      {"latin1", 28591},     {"windows-1252", 1252}, {"us-ascii", 20127},
  };
  const auto it = kPages.find(charset);
  return it == kPages.end() ? 0 : it->second;
}

}  // namespace capture
