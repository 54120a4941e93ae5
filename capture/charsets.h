// Text of the charsets HTTP messages name, to and from UTF-8, for the HAR
// files. The product converts with Windows (charsets_win.cpp); the native
// fuzz build, which has no Windows, with iconv (fuzz/charsets_iconv.cpp).
#pragma once

#include <string>
#include <string_view>

namespace capture {

constexpr unsigned kUtf8Page = 65001;
constexpr unsigned kGbkPage = 936;

// The code page of a charset name in lower case ("gbk", "utf-8", "big5"...);
// 0 for one not known here.
unsigned CodePageOfCharset(const std::string& charset);

// The bytes as UTF-8, when every byte reads as text of the code page and
// that text writes back as the same bytes.
bool ToUtf8Exact(std::string_view bytes, unsigned page, std::string* utf8);
// The same, with what does not read replaced.
std::string ToUtf8(std::string_view bytes, unsigned page);
// UTF-8 text in the code page, with what it lacks replaced.
std::string FromUtf8(std::string_view utf8, unsigned page);

}  // namespace capture
