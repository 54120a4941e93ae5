#include "capture/http_message.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace capture {

namespace {

bool IsMethodChar(unsigned char c) { return std::isalpha(c) || c == '-' || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The header lines from `at` on, up to the blank line; sets where the body
// starts and whether the blank line was there. A line may end with CR LF
// or a lone LF.
void ReadHeaders(std::string_view text, size_t at, std::vector<HeaderLine>* headers, size_t* body_at, bool* ended) {
  *ended = false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    const size_t next = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() && end < text.size()) {
      *ended = true;
      at = next;
      break;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
      headers->push_back({std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    } else if (!headers->empty() && !line.empty() && IsBlank(line.front())) {
      headers->back().value += " " + std::string(Trim(line));  // an old folded line
    }
    at = next;
  }
  *body_at = std::min(at, text.size());
}

// The first line, without its line end.
std::string_view FirstLine(std::string_view text, size_t* next) {
  size_t end = text.find('\n');
  if (end == std::string_view::npos) {
    *next = text.size();
    return text;
  }
  *next = end + 1;
  std::string_view line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void AppendHeaders(const std::vector<HeaderLine>& headers, std::string* out) {
  for (const HeaderLine& h : headers) {
    out->append(h.name);
    out->append(": ");
    out->append(h.value);
    out->append("\r\n");
  }
  out->append("\r\n");
}

}  // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string HeaderValue(const std::vector<HeaderLine>& headers, std::string_view name) {
  for (const HeaderLine& h : headers)
    if (SameHeaderName(h.name, name)) return h.value;
  return {};
}

bool HasHeader(const std::vector<HeaderLine>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const HeaderLine& h) { return SameHeaderName(h.name, name); });
}

bool ParseRequest(const ui::Bytes& data, HttpRequest* out) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t next = 0;
  const std::string_view line = FirstLine(text, &next);
  size_t m = 0;
  while (m < line.size() && IsMethodChar(static_cast<unsigned char>(line[m]))) ++m;
  if (m == 0 || m >= line.size() || line[m] != ' ') return false;
  const size_t target_end = line.find(' ', m + 1);
  if (target_end == std::string_view::npos || target_end == m + 1) return false;
  const std::string_view version = line.substr(target_end + 1);
  if (version.substr(0, 5) != "HTTP/") return false;
  for (char c : line.substr(m + 1, target_end - m - 1))
    if (static_cast<unsigned char>(c) < 0x21) return false;
  HttpRequest r;
  r.method = std::string(line.substr(0, m));
  r.target = std::string(line.substr(m + 1, target_end - m - 1));
  r.version = std::string(version);
  size_t body_at = 0;
  ReadHeaders(text, next, &r.headers, &body_at, &r.headers_ended);
  r.header_size = body_at;
  r.body.assign(data.begin() + static_cast<std::ptrdiff_t>(body_at), data.end());
  *out = std::move(r);
  return true;
}

bool ParseResponse(const ui::Bytes& data, HttpResponse* out) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t next = 0;
  const std::string_view line = FirstLine(text, &next);
  if (line.substr(0, 5) != "HTTP/") return false;
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || space + 4 > line.size()) return false;
  int status = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    status = status * 10 + (line[i] - '0');
  }
  if (space + 4 < line.size() && line[space + 4] != ' ') return false;
  HttpResponse r;
  r.version = std::string(line.substr(0, space));
  r.status = status;
  r.reason = space + 5 <= line.size() ? std::string(line.substr(space + 5)) : std::string();
  size_t body_at = 0;
  ReadHeaders(text, next, &r.headers, &body_at, &r.headers_ended);
  r.header_size = body_at;
  r.body.assign(data.begin() + static_cast<std::ptrdiff_t>(body_at), data.end());
  *out = std::move(r);
  return true;
}

long long AnnouncedBodySize(const std::vector<HeaderLine>& headers) {
  if (HasHeader(headers, "Transfer-Encoding")) return -1;
  const std::string length = HeaderValue(headers, "Content-Length");
  if (length.empty() || length.size() > 18) return -1;
  long long n = 0;
  for (char c : length) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string RequestUrl(const HttpRequest& request, bool over_tls) {
  const std::string& t = request.target;
  const auto starts = [&](const char* scheme) {
    const size_t n = std::char_traits<char>::length(scheme);
    return t.size() > n && SameHeaderName(std::string_view(t).substr(0, n), scheme);
  };
  if (starts("http://") || starts("https://")) return t;
  const std::string host = HeaderValue(request.headers, "Host");
  if (host.empty()) return {};
  std::string url = over_tls ? "https://" : "http://";
  url += host;
  if (t == "*") return url;
  if (t.empty() || t[0] != '/') url += '/';
  url += t;
  return url;
}

ui::Bytes RequestBytes(const HttpRequest& request) {
  std::string text = request.method + " " + request.target + " " + request.version + "\r\n";
  AppendHeaders(request.headers, &text);
  ui::Bytes bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), request.body.begin(), request.body.end());
  return bytes;
}

ui::Bytes ResponseBytes(const HttpResponse& response) {
  std::string status = std::to_string(response.status);
  while (status.size() < 3) status.insert(status.begin(), '0');
  std::string text = response.version + " " + status + (response.reason.empty() ? "" : " " + response.reason) + "\r\n";
  AppendHeaders(response.headers, &text);
  ui::Bytes bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), response.body.begin(), response.body.end());
  return bytes;
}

std::string CharsetOf(std::string_view content_type) {
  std::string lower(content_type);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = 0;
  while ((at = lower.find("charset", at)) != std::string::npos) {
    size_t i = at + 7;
    while (i < lower.size() && IsBlank(lower[i])) ++i;
    if (i < lower.size() && lower[i] == '=') {
      ++i;
      while (i < lower.size() && IsBlank(lower[i])) ++i;
      const bool quoted = i < lower.size() && lower[i] == '"';
      if (quoted) ++i;
      size_t end = i;
      while (end < lower.size() && lower[end] != ';' && lower[end] != '"' && !IsBlank(lower[end])) ++end;
      return lower.substr(i, end - i);
    }
    at = i;
  }
  return {};
}

}  // namespace capture
