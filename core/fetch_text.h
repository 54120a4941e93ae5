// What the page fetcher does with text: the parts of an address, the
// request's header lines, the cookies of a response, and cutting a text
// between markers. Plain C++ without the platform, so every build shares
// it. Texts are GBK; lengths and positions count bytes.
#pragma once

#include <string>
#include <vector>

namespace core {

// "http://" in front unless the address names its scheme; a scheme written
// in capitals is written in lower case, as the address operations expect.
std::string CompleteAddress(const std::string& address);
// The caller's header lines (a last one without its line end gets one),
// then the default Accept, Referer (the address) and Accept-Language lines
// for those it lacks, in any letter case, and for those not named in
// `omitted`.
std::string CompleteHeaderLines(const std::string& lines, const std::string& address,
                                const std::vector<std::string>& omitted = {});

// The caller's header lines as a request carries them, read as curl reads
// its -H: a line of a name and a colon with nothing after it
// ("Content-Type:") is taken out and says that no header of that name goes
// (no default of that name is added either); a line of a name and a
// semicolon ("X-Empty;") goes as that header with an empty value. Every
// other line goes as it is.
struct SendableLines {
  std::string text;
  std::vector<std::string> omitted;  // the names said to be left out
};
SendableLines SendableHeaderLines(const std::string& lines);
// Whether a line of the text begins with the name and a colon, in any
// letter case.
bool HasHeaderLine(const std::string& lines, const std::string& name);

// Host part of the address in lower case, a port suffix included.
std::string UrlHost(const std::string& address);
// Path with query, "/" when there is none.
std::string UrlPath(const std::string& address);
// The port written in the address, 80 when there is none; 0 for an
// "https://" address without one (see ConnectionTarget for what is used).
int UrlPort(const std::string& address);

// The text between the first start marker and the next end marker after
// it; empty when either is missing or nothing lies between. Searches step
// over double-byte GBK characters whole; ignore_case folds A-Z only.
std::string ExtractBetween(const std::string& text, const std::string& start, const std::string& end,
                           bool ignore_case);

// Where a request for the address goes: the bare host name, the port, and
// whether the connection is TLS (an "https://" address: its port, else 443).
struct ConnectionTarget {
  std::string server;
  int port = 80;
  bool secure = false;
};
ConnectionTarget TargetOf(const std::string& address);

// The cookies to store from a raw response header block: every line that
// begins with "Set-Cookie: " (any letter case) gives the name before its
// first "=" and the data after it, attributes included.
struct ResponseCookie {
  std::string name;
  std::string data;
};
std::vector<ResponseCookie> ResponseCookies(const std::string& raw_headers);

}  // namespace core
