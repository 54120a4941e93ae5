// The page fetcher: one blocking HTTP request through WinINet (bound by name
// at run time), the whole body read, cookies kept in the system cookie
// store, the body optionally converted to GBK. One client session serves
// the whole process (one more per proxy), so connections stay alive between
// requests as a browser's do. A window calls it from a worker
// (ui::Form::RunInBackground), never from its own thread. Address
// operations and the marker cutting of fetched text are in
// core/fetch_text.h. All texts are GBK; lengths and positions count bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/fetch_text.h"
#include "ui/gbk.h"

namespace core {

// How the body comes back.
enum ResponseKind : int {
  kResponseAsReceived = 0,
  kResponseUtf8 = 1,  // converted with Utf8ToGbk
  kResponseBig5 = 2,  // converted with Big5ToSimplified
};

// One request: the address and, for what is not a plain GET of the body as
// received, the parts that differ. The method is one of GET, HEAD, POST,
// PUT, PATCH, DELETE and OPTIONS in any letter case (empty: GET); any
// other sends nothing. GET and HEAD send no body; the others send `body`,
// its bytes as they are, when it is not empty, with its length and, unless
// the header lines name a Content-Type, a form content type. `header_lines`
// end each in CR LF; the default Accept, Referer and Accept-Language lines
// are added for those it lacks. A line "Name:" with nothing after it says
// that no header of that name goes, and "Name;" sends the header empty, as
// curl's -H has it (SendableHeaderLines). A proxy text that is not blank
// sends the request through "http=" + proxy.
//   core::FetchPage(core::FetchRequest(address).WithMethod("POST").WithBody(form))
struct FetchRequest {
  std::string address;
  std::string method;
  std::string proxy;
  std::string header_lines;
  std::string body;
  ResponseKind kind = kResponseAsReceived;

  explicit FetchRequest(std::string address_) : address(std::move(address_)) {}
  FetchRequest& WithMethod(std::string m) { method = std::move(m); return *this; }
  FetchRequest& WithProxy(std::string p) { proxy = std::move(p); return *this; }
  FetchRequest& WithHeaderLines(std::string h) { header_lines = std::move(h); return *this; }
  FetchRequest& WithBody(std::string b) { body = std::move(b); return *this; }
  FetchRequest& WithKind(ResponseKind k) { kind = k; return *this; }
};

// Sends the request and returns the response body (the body of an error
// status too); empty on any failure. An "https://" address is fetched over
// TLS with the certificate checked. An unreachable or silent server gives
// up within about ten seconds. Safe to call from several threads at once.
ui::Bytes FetchPage(const FetchRequest& request);
// The body of a GET of the address as text (up to its first zero byte); an
// address beginning with "www" gets "http://" in front.
std::string FetchPageText(const std::string& address);

}  // namespace core
