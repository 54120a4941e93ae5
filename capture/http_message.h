// A captured record read as an HTTP/1.x message, and put back together:
// the request line or status line, the header lines as they were (GBK
// bytes, in order, repeats kept) and the body byte for byte. Plain C++
// without the platform; what is read is outside data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gbk.h"

namespace capture {

struct HeaderLine {
  std::string name;
  std::string value;  // without the blanks around it
};

struct HttpRequest {
  std::string method;   // "POST"
  std::string target;   // "/form?x=1", or a whole address when sent to a proxy
  std::string version;  // "HTTP/1.1"
  std::vector<HeaderLine> headers;
  ui::Bytes body;             // the bytes after the blank line, as many as were captured
  size_t header_size = 0;     // the request line and header lines with the blank line
  bool headers_ended = true;  // the blank line was there
};

struct HttpResponse {
  std::string version;  // "HTTP/1.1"
  int status = 0;
  std::string reason;
  std::vector<HeaderLine> headers;
  ui::Bytes body;
  size_t header_size = 0;
  bool headers_ended = true;
};

// The value of the first header of that name, letter case ignored; empty
// when there is none.
std::string HeaderValue(const std::vector<HeaderLine>& headers, std::string_view name);
bool HasHeader(const std::vector<HeaderLine>& headers, std::string_view name);
bool SameHeaderName(std::string_view a, std::string_view b);

// False unless the data starts with a request line: a method of letters
// (and '-', '_'), one space, a target without blanks, one space and
// "HTTP/"; the header lines that follow are read as far as they go.
bool ParseRequest(const ui::Bytes& data, HttpRequest* out);
// False unless the data starts with "HTTP/x.y NNN".
bool ParseResponse(const ui::Bytes& data, HttpResponse* out);

// How many body bytes the headers announce: Content-Length, or -1 when
// they do not say (none, not a number, or a chunked body).
long long AnnouncedBodySize(const std::vector<HeaderLine>& headers);

// The address the request went to: "http://" or, for a request that came
// over TLS, "https://", then the Host header and the target; a target that
// is a whole address already is taken as it is. Empty without a host.
std::string RequestUrl(const HttpRequest& request, bool over_tls);

// The message written out again: start line, "Name: value" lines, the
// blank line and the body.
ui::Bytes RequestBytes(const HttpRequest& request);
ui::Bytes ResponseBytes(const HttpResponse& response);

// The charset a Content-Type names ("text/html; charset=GBK" gives "gbk"),
// in lower case; empty when it names none.
std::string CharsetOf(std::string_view content_type);

}  // namespace capture
