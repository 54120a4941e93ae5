#include "capture/post_test.h"

#include <vector>

#include "core/fetch_text.h"
#include "ui/gbk.h"

namespace capture {

namespace {

const char kFullWidthSpace[] = "\xA1\xA1";  // "　" in GBK

std::string WithoutSpaces(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = ui::GbkCharLength(text, i);
    const bool space = (n == 1 && text[i] == ' ') || (n == 2 && text.compare(i, 2, kFullWidthSpace) == 0);
    if (!space) out.append(text, i, n);
    i += n;
  }
  return out;
}

// The pieces between CR LF separators; the piece after the last separator
// only when it is not empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string RequestPath(const std::string& prefix, const std::string& d) {
  if (prefix == "POST") return core::ExtractBetween(d, "POST", "HTTP/", false);
  const std::string method = d.substr(0, d.find(' '));
  if (method.empty() || method.size() == d.size()) return {};
  return core::ExtractBetween(d, method, " HTTP/", false);
}

}  // namespace

PostTestFill FillPostTestFromRecord(const std::string& prefix, const std::string& data_box, bool over_tls) {
  PostTestFill fill;
  fill.method_index = prefix == "POST" ? 0 : 1;
  const std::string host = core::ExtractBetween(data_box, "Host:", "\r\n", false);
  fill.address = WithoutSpaces(host + RequestPath(prefix, data_box));
  if (over_tls && !fill.address.empty()) fill.address = "https://" + fill.address;
  const std::vector<std::string> lines = Lines(data_box);
  fill.body = lines.empty() ? std::string() : lines.back();
  return fill;
}

}  // namespace capture
