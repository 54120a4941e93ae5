#include "core/fetch_text.h"

#include <climits>
#include <string_view>

#include "ui/gbk.h"

namespace core {

namespace {

const char kCookiePrefix[] = "Set-Cookie: ";
constexpr size_t kCookiePrefixLength = sizeof(kCookiePrefix) - 1;
const char kDefaultAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const char kDefaultAcceptLanguage[] = "Accept-Language: zh-cn\r\n";
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// Searches step over double-byte characters whole.
bool Contains(const std::string& text, const std::string& what) {
  return ui::GbkFind(text, what, 0, true) != std::string::npos;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return a.size() == b.size() && ui::GbkMatchesAt(a, 0, b, true); }

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A character of a header's name (HTTP's token).
bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string RemoveAll(const std::string& text, const std::string& what) {
  std::string rest;
  size_t from = 0;
  for (size_t at = ui::GbkFind(text, what, 0, false); at != std::string::npos; at = ui::GbkFind(text, what, from, false)) {
    rest.append(text, from, at - from);
    from = at + what.size();
  }
  return rest.append(text, from, std::string::npos);
}

// The value of the digits at the start (after spaces), 0 when there are none.
int LeadingNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace

std::string CompleteAddress(const std::string& address) {
  for (const char* scheme : {"http://", "https://"}) {
    std::string s = scheme;
    if (EqualsIgnoreCase(address.substr(0, s.size()), s)) return s + address.substr(s.size());
  }
  return "http://" + address;
}

std::string CompleteHeaderLines(const std::string& lines, const std::string& address,
                                const std::vector<std::string>& omitted) {
  const auto wanted = [&](const char* name) {
    for (const std::string& o : omitted)
      if (EqualsIgnoreCase(o, name)) return false;
    return true;
  };
  std::string headers = lines;
  // A last line typed without its line end (a header box's) gets one.
  if (!headers.empty() && headers.back() != '\n') headers += "\r\n";
  if (!Contains(lines, "Accept: ") && wanted("Accept")) headers += kDefaultAccept;
  if (!Contains(lines, "Referer: ") && wanted("Referer")) headers += "Referer: " + address + "\r\n";
  if (!Contains(lines, "Accept-Language: ") && wanted("Accept-Language")) headers += kDefaultAcceptLanguage;
  return headers;
}

SendableLines SendableHeaderLines(const std::string& lines) {
  SendableLines sendable;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    end = end == std::string::npos ? lines.size() : end + 1;
    const std::string line = lines.substr(at, end - at);
    at = end;
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r' || bare.back() == ' ' || bare.back() == '\t'))
      bare.pop_back();
    size_t name = 0;
    while (name < bare.size() && IsNameChar(bare[name])) ++name;
    if (name > 0 && name + 1 == bare.size() && bare[name] == ':') {
      sendable.omitted.push_back(bare.substr(0, name));
    } else if (name > 0 && name + 1 == bare.size() && bare[name] == ';') {
      sendable.text += bare.substr(0, name) + ":\r\n";
    } else {
      sendable.text += line;
    }
  }
  return sendable;
}

bool HasHeaderLine(const std::string& lines, const std::string& name) {
  for (size_t at = 0; at < lines.size();) {
    if (lines.size() - at > name.size() && ui::GbkMatchesAt(lines, at, name, true) && lines[at + name.size()] == ':')
      return true;
    const size_t end = lines.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

std::string UrlHost(const std::string& address) {
  std::string rest = RemoveAll(RemoveAll(address, "https://"), "http://");
  return ui::GbkLowerAscii(rest.substr(0, rest.find('/')));
}

std::string UrlPath(const std::string& address) {
  size_t s = ui::GbkFind(address, UrlHost(address), 0, true);
  size_t p = address.find('/', s == std::string::npos ? 0 : s);
  return p == std::string::npos ? "/" : address.substr(p);
}

int UrlPort(const std::string& address) {
  std::string part;
  if (EqualsIgnoreCase(address.substr(0, 7), "http://")) {
    size_t slash = address.find('/', 7);
    part = address.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
  } else {
    part = address.substr(0, address.find('/'));
  }
  size_t colon = part.find(':');
  return colon == std::string::npos ? kHttpPort : LeadingNumber(part.substr(colon + 1));
}

std::string ExtractBetween(const std::string& text, const std::string& start, const std::string& end,
                           bool ignore_case) {
  size_t s = ui::GbkFind(text, start, 0, ignore_case);
  if (s == std::string::npos) return {};
  size_t b = s + start.size();
  if (b >= text.size()) return {};
  size_t e = ui::GbkFind(text, end, b, ignore_case);
  if (e == std::string::npos || e <= b) return {};
  return text.substr(b, e - b);
}

ConnectionTarget TargetOf(const std::string& address) {
  ConnectionTarget target;
  const std::string host = UrlHost(address);
  const size_t colon = host.find(':');
  target.server = host.substr(0, colon);
  target.secure = BeginsWith(address, "https://");
  if (target.secure) {
    int port = colon == std::string::npos ? 0 : LeadingNumber(host.substr(colon + 1));
    target.port = port ? port : kHttpsPort;
  } else {
    int port = UrlPort(address);
    target.port = port ? port : kHttpPort;
  }
  return target;
}

std::vector<ResponseCookie> ResponseCookies(const std::string& raw_headers) {
  std::vector<ResponseCookie> cookies;
  for (size_t from = 0; from < raw_headers.size();) {
    size_t eol = raw_headers.find("\r\n", from);
    std::string line = raw_headers.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
    from = eol == std::string::npos ? raw_headers.size() : eol + 2;
    if (!EqualsIgnoreCase(line.substr(0, kCookiePrefixLength), kCookiePrefix)) continue;
    std::string cookie = line.substr(kCookiePrefixLength);
    size_t equals = cookie.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    cookies.push_back({cookie.substr(0, equals), cookie.substr(equals + 1)});
  }
  return cookies;
}

}  // namespace core
