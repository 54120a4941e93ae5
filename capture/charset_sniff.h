// The charset a page names inside itself, for a response whose headers
// name none: a byte order mark, the XML declaration's encoding, or the
// HTML <meta> that says it (<meta charset="gbk">, or <meta
// http-equiv="Content-Type" content="text/html; charset=gbk">), looked for
// as browsers look before they read a page: in its first 1024 bytes, with
// comments skipped. Plain C++; the page is outside data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace capture {

// Bytes a page's own charset is looked for in.
constexpr size_t kCharsetSniffBytes = 1024;

// The charset the page names, in lower case ("gbk", "utf-8"); empty when it
// names none.
std::string SniffCharset(std::string_view page);

}  // namespace capture
