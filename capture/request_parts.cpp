#include "capture/request_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace capture {

namespace {

NameValue PairOf(const std::string& pair) {
  const size_t eq = pair.find('=');
  return {pair.substr(0, eq), eq == std::string::npos ? std::string() : pair.substr(eq + 1)};
}

}  // namespace

UrlSplit SplitHttpUrl(const std::string& url, UrlParts* out) {
  const size_t colon = url.find("://");
  std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss") return UrlSplit::kNotHttp;
  const size_t start = colon + 3;
  const size_t end = std::min(url.find_first_of("/?#", start), url.size());
  UrlParts parts;
  parts.scheme = scheme;
  parts.authority = url.substr(start, end - start);
  if (parts.authority.empty()) return UrlSplit::kNoHost;
  const size_t fragment = url.find('#', end);
  parts.target = url.substr(end, fragment == std::string::npos ? std::string::npos : fragment - end);
  if (parts.target.empty() || parts.target[0] != '/') parts.target = "/" + parts.target;
  if (parts.target.find_first_of(" \t\r\n") != std::string::npos) return UrlSplit::kBlankInTarget;
  *out = std::move(parts);
  return UrlSplit::kSplit;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

std::vector<NameValue> QueryPairs(const std::string& target) {
  std::vector<NameValue> pairs;
  const size_t q = target.find('?');
  if (q == std::string::npos) return pairs;
  const size_t fragment = target.find('#', q);
  const std::string query = target.substr(q + 1, fragment == std::string::npos ? std::string::npos : fragment - q - 1);
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    if (!pair.empty()) pairs.push_back(PairOf(pair));
    at = end + 1;
  }
  return pairs;
}

std::vector<NameValue> RequestCookiePairs(const std::vector<HeaderLine>& headers) {
  std::vector<NameValue> pairs;
  for (const HeaderLine& h : headers) {
    if (!SameHeaderName(h.name, "Cookie")) continue;
    size_t at = 0;
    while (at < h.value.size()) {
      size_t end = h.value.find(';', at);
      if (end == std::string::npos) end = h.value.size();
      std::string pair = h.value.substr(at, end - at);
      pair.erase(0, pair.find_first_not_of(' '));
      if (!pair.empty()) pairs.push_back(PairOf(pair));
      at = end + 1;
    }
  }
  return pairs;
}

std::vector<NameValue> ResponseCookiePairs(const std::vector<HeaderLine>& headers) {
  std::vector<NameValue> pairs;
  for (const HeaderLine& h : headers)
    if (SameHeaderName(h.name, "Set-Cookie")) pairs.push_back(PairOf(h.value.substr(0, h.value.find(';'))));
  return pairs;
}

}  // namespace capture
