// The page fetcher: one synchronous HTTP request through WinINet (bound by
// name at run time), the whole body read while the window keeps processing
// its messages, cookies kept in the system cookie store, the body optionally
// converted to GBK. Address operations and the marker cutting of fetched
// text live here too. All texts are GBK; lengths and positions count bytes.
#pragma once

#include <string>
#include <vector>

#include "ui/text.h"

// How the body comes back.
enum ResponseKind : int {
  kResponseAsReceived = 0,
  kResponseUtf8 = 1,  // converted with Utf8ToGbk
  kResponseBig5 = 2,  // converted with Big5ToSimplified
};

// Sends one request and returns the response body (the body of an error
// status too); empty on any failure. An empty method or "GET" sends no
// body; "POST" sends `body` with a form content type when it is not empty;
// any other method sends nothing. `header_lines` end each in CR LF; the
// default Accept, Referer and Accept-Language lines are added for those it
// lacks. A proxy text that is not blank sends the request through
// "http=" + proxy. An "https://" address is fetched over TLS with the
// certificate checked. Window messages are processed while the body
// arrives; an unreachable or silent server gives up within about ten seconds.
ui::Bytes FetchPage(const std::string& address, const std::string& method, const std::string& proxy,
                    const std::string& header_lines, const std::string& body, int kind);
// The body of a GET of the address as text (up to its first zero byte); an
// address beginning with "www" gets "http://" in front.
std::string FetchPageText(const std::string& address);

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
