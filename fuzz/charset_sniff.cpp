// A page's own charset looked for in any bytes: what is found is a charset
// name (lower case letters, digits and - _ . :, at most 40 of them), found
// in the bytes browsers look in, and the same whatever follows them.
#include <string>

#include "capture/charset_sniff.h"
#include "fuzz/targets.h"

void FuzzCharsetSniff(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::string charset = capture::SniffCharset(page);
  FUZZ_CHECK(charset.size() <= 40);
  for (char c : charset)
    FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':');
  if (page.size() > capture::kCharsetSniffBytes)
    FUZZ_CHECK(capture::SniffCharset(page.substr(0, capture::kCharsetSniffBytes)) == charset ||
               page.compare(0, 3, "\xEF\xBB\xBF") == 0);
}

KORRIN_FUZZ_TARGET(charset_sniff, FuzzCharsetSniff);
