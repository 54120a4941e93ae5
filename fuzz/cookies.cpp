// The cookies of a raw response header block: every "Set-Cookie: " line
// gives a name and its data, which lie on that line as "name=data".
#include "core/fetch_text.h"
#include "fuzz/targets.h"

void FuzzCookies(const uint8_t* data, size_t size) {
  const std::string headers(reinterpret_cast<const char*>(data), size);
  const std::vector<core::ResponseCookie> cookies = core::ResponseCookies(headers);
  size_t lines = 1;
  for (size_t at = headers.find("\r\n"); at != std::string::npos; at = headers.find("\r\n", at + 2)) ++lines;
  FUZZ_CHECK(cookies.size() <= lines);
  for (const auto& cookie : cookies) {
    FUZZ_CHECK(!cookie.name.empty());
    FUZZ_CHECK(cookie.name.find('=') == std::string::npos);
    FUZZ_CHECK(cookie.data.find("\r\n") == std::string::npos);
    FUZZ_CHECK(headers.find(cookie.name + "=" + cookie.data) != std::string::npos);
  }
}

KORRIN_FUZZ_TARGET(cookies, FuzzCookies);
