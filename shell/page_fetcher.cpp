/*
 * Turns an address into one web request and hands back the body, with the cookies of the answer
 * put in the system store. FetchPage leads: CompleteAddress settles the scheme, TargetOf and
 * UrlPath cut the address into server, port and path, and three nested handles carry the request.
 * The response headers are read while the request handle is open and feed the cookie step after it
 * closes. Calls share the WinInet binding and its cookie store. The address functions match
 * schemes in lower case, so CompleteAddress has to run before them.
 */
#include "shell/page_fetcher.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <climits>

#include "tools/encoding.h"
#include "ui/form.h"
#include "ui/handle.h"

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const char kHttpVersion[] = "HTTP/1.1";
const char kDefaultAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const char kDefaultAcceptLanguage[] = "Accept-Language: zh-cn\r\n";
const char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";
const char kProxyPrefix[] = "http=";
const char kCookiePrefix[] = "Set-Cookie: ";
// sizeof counts the closing zero byte, so one is taken off: 12 bytes for "Set-Cookie: ".
constexpr size_t kCookiePrefixLength = sizeof(kCookiePrefix) - 1;
constexpr DWORD kReadPiece = 64 * 1024;  // larger pieces cost far fewer trips through the client
constexpr DWORD kRawHeaderBuffer = 1024;
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;
// Per step of the client (connect, send, each wait for data): an
// unreachable or silent server lets the call go after this long.
constexpr DWORD kTimeoutMs = 10000;

// ---- GBK text: searches step over double-byte characters whole ----

bool Contains(const std::string& text, const std::string& what) {
  return ui::GbkFind(text, what, 0, true) != std::string::npos;
}

// GbkMatchesAt only tests that b stands at the start of a; the size test in front makes it a
// comparison of the whole texts.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return a.size() == b.size() && ui::GbkMatchesAt(a, 0, b, true); }

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// `what` must not be empty: `from` moves on by its length, so an empty one would find the same
// place forever.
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
    // Stops before the sum can overflow. The caller still sees a number too large for a port, so
    // FetchPage refuses 70000 instead of letting the cast to 16 bits turn it into 4464.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

// "http://" in front unless the address names its scheme; a scheme written
// in capitals is written in lower case, as the address operations expect.
std::string CompleteAddress(const std::string& address) {
  for (const char* scheme : {"http://", "https://"}) {
    std::string s = scheme;
    if (EqualsIgnoreCase(address.substr(0, s.size()), s)) return s + address.substr(s.size());
  }
  return "http://" + address;
}

// The caller's lines, then the default lines the caller did not give.
std::string CompleteHeaderLines(const std::string& lines, const std::string& address) {
  std::string headers = lines;
  // The colon and space belong to the search text: a caller's "Accept-Language: " line must not
  // pass for "Accept: ". New lines are glued straight on, which is why the caller's last line
  // needs its own CR LF.
  if (!Contains(lines, "Accept: ")) headers += kDefaultAccept;
  if (!Contains(lines, "Referer: ")) headers += "Referer: " + address + "\r\n";
  if (!Contains(lines, "Accept-Language: ")) headers += kDefaultAcceptLanguage;
  return headers;
}

// ---- WinINet, bound by name on first use and kept for the process: its
// cookie store lives in the module, so unloading it would lose the cookies
// of this session ----

template <typename F>
bool Bind(HMODULE module, const char* name, F* f) {
  FARPROC proc = GetProcAddress(module, name);
  *f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
  return proc != nullptr;
}

// `module` doubles as the success mark: it is set only once every function below has been found.
// The types come from the Windows header, so a pointer cannot drift from the declared signature.
struct WinInet {
  HMODULE module = nullptr;
  decltype(&InternetOpenA) InternetOpen = nullptr;
  decltype(&InternetSetOptionA) InternetSetOption = nullptr;
  decltype(&InternetConnectA) InternetConnect = nullptr;
  decltype(&HttpOpenRequestA) HttpOpenRequest = nullptr;
  decltype(&HttpSendRequestA) HttpSendRequest = nullptr;
  decltype(&InternetReadFile) InternetReadFile = nullptr;
  decltype(&HttpQueryInfoA) HttpQueryInfo = nullptr;
  decltype(&InternetCloseHandle) InternetCloseHandle = nullptr;
  decltype(&InternetSetCookieA) InternetSetCookie = nullptr;

  WinInet() {
    // From the system folder only, never from the program's or the current one.
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small; in both
    // cases the buffer holds no usable path.
    if (n == 0 || n >= MAX_PATH) return;
    HMODULE m = LoadLibraryW((std::wstring(system, n) + L"\\wininet.dll").c_str());
    if (!m) return;
    // The chain stops at the first missing name and may leave some pointers filled. They are not
    // used then, since `module` stays null and Net returns null.
    bool all = Bind(m, "InternetOpenA", &InternetOpen) && Bind(m, "InternetSetOptionA", &InternetSetOption) &&
               Bind(m, "InternetConnectA", &InternetConnect) && Bind(m, "HttpOpenRequestA", &HttpOpenRequest) &&
               Bind(m, "HttpSendRequestA", &HttpSendRequest) && Bind(m, "InternetReadFile", &InternetReadFile) &&
               Bind(m, "HttpQueryInfoA", &HttpQueryInfo) && Bind(m, "InternetCloseHandle", &InternetCloseHandle) &&
               Bind(m, "InternetSetCookieA", &InternetSetCookie);
    if (all)
      module = m;
    else
      FreeLibrary(m);
  }
};

const WinInet* Net() {
  // Built once, on the first call, even when several threads arrive together. A failed binding is
  // kept too: later calls get null without another try.
  static const WinInet bound;
  return bound.module ? &bound : nullptr;
}

struct InternetTraits {
  static HINTERNET Invalid() { return nullptr; }
  // Net() is not null here, as a handle to close can only have come from a bound WinINet.
  static void Close(HINTERNET h) { Net()->InternetCloseHandle(h); }
};
using Internet = ui::ScopedHandle<HINTERNET, InternetTraits>;

// Set on every handle: Windows hands the client's values down to the
// handles opened from it, Wine honours them on the request only.
void SetTimeouts(const WinInet& net, HINTERNET handle) {
  DWORD ms = kTimeoutMs, retries = 1;
  net.InternetSetOption(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &ms, sizeof(ms));
  net.InternetSetOption(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof(retries));
  net.InternetSetOption(handle, INTERNET_OPTION_SEND_TIMEOUT, &ms, sizeof(ms));
  net.InternetSetOption(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof(ms));
  net.InternetSetOption(handle, INTERNET_OPTION_DATA_SEND_TIMEOUT, &ms, sizeof(ms));
  net.InternetSetOption(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &ms, sizeof(ms));
}

// The response header block as text; a block larger than the usual buffer
// is asked for again with the room the client names.
std::string RawHeaders(const WinInet& net, HINTERNET request) {
  std::string buffer(kRawHeaderBuffer, '\0');
  DWORD size = kRawHeaderBuffer;
  if (!net.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, &buffer[0], &size, nullptr)) {
    // On this error the client has put the needed size into `size`, which the second call uses.
    // Any other error gives an empty text, and so no cookies.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    buffer.assign(size, '\0');
    if (!net.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, &buffer[0], &size, nullptr)) return {};
  }
  buffer.resize(std::min<size_t>(size, buffer.size()));
  return BytesToText(ui::Bytes(buffer.begin(), buffer.end()));
}

}  // namespace

ui::Bytes FetchPage(const std::string& address_given, const std::string& method, const std::string& proxy,
                    const std::string& header_lines, const std::string& body, int kind) {
  const std::string address = CompleteAddress(address_given);
  const bool post = EqualsIgnoreCase(method, "POST");
  // Any other method sends nothing.
  if (!method.empty() && !EqualsIgnoreCase(method, "GET") && !post) return {};
  const WinInet* net = Net();
  const ConnectionTarget target = TargetOf(address);
  // The port is checked here because the cast to INTERNET_PORT below keeps only 16 bits.
  if (!net || target.server.empty() || target.port <= 0 || target.port > 65535) return {};

  const bool direct = proxy.find_first_not_of(' ') == std::string::npos;
  const std::string proxy_list = kProxyPrefix + proxy;
  Internet client(net->InternetOpen(kAgent, direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                                    direct ? nullptr : proxy_list.c_str(), direct ? nullptr : "", 0));
  if (!client) return {};
  SetTimeouts(*net, client.get());
  Internet connection(net->InternetConnect(client.get(), target.server.c_str(), static_cast<INTERNET_PORT>(target.port),
                                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  SetTimeouts(*net, connection.get());
  // INTERNET_FLAG_RELOAD asks the server instead of the local cache; INTERNET_FLAG_NO_UI keeps
  // WinINet from opening dialogs of its own.
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI | (target.secure ? INTERNET_FLAG_SECURE : 0);
  const std::string path = UrlPath(address);
  Internet request(net->HttpOpenRequest(connection.get(), method.empty() ? nullptr : method.c_str(), path.c_str(),
                                        kHttpVersion, nullptr, nullptr, flags, 0));
  if (!request) return {};
  SetTimeouts(*net, request.get());

  std::string headers = CompleteHeaderLines(header_lines, address);
  const bool with_body = post && !body.empty();
  // The parentheses make a std::string first; two character arrays cannot be added.
  if (with_body) headers += kFormContentType + ("Content-Length: " + std::to_string(body.size()) + "\r\n");
  ui::Bytes result;
  if (net->HttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                           with_body ? const_cast<char*>(body.data()) : nullptr,
                           with_body ? static_cast<DWORD>(body.size()) : 0)) {
    // Straight into the result, a piece at a time, the window's messages between pieces.
    for (DWORD got = 1; got;) {
      // Handlers of the window can run here while this call is still on the stack, so a handler
      // may start another fetch. Handles and result are local and do not mix.
      ui::ProcessMessages();
      const size_t had = result.size();
      // Room for a full piece is added first and cut to what came: with 65536 bytes held and 1200
      // read, the size goes to 131072 and back to 66736.
      result.resize(had + kReadPiece);
      got = 0;
      // Both the end of the data and a failed read leave 0 here and end the loop; the bytes
      // already received stay in the result.
      if (!net->InternetReadFile(request.get(), result.data() + had, kReadPiece, &got)) got = 0;
      result.resize(had + got);
    }
  }
  const std::string raw_headers = RawHeaders(*net, request.get());
  // Closed from the inside out, the request before its connection and the connection before the
  // client. Early returns get the same order from the destructors.
  request.reset();
  connection.reset();
  client.reset();

  // The client keeps the cookies it is sent as well; storing them here
  // makes sure later requests to the site carry them.
  const std::string site = (target.secure ? "https://" : "http://") + UrlHost(address);
  for (const ResponseCookie& cookie : ResponseCookies(raw_headers))
    net->InternetSetCookie(site.c_str(), cookie.name.c_str(), cookie.data.c_str());

  if (kind == kResponseUtf8) return TextToBytes(Utf8ToGbk(BytesToText(result)));
  if (kind == kResponseBig5) return TextToBytes(Big5ToSimplified(BytesToText(result)));
  return result;
}

std::string FetchPageText(const std::string& address) {
  const bool www = !BeginsWith(address, "http") && BeginsWith(address, "www");
  // An empty method makes WinINet send a GET. A failed request and an empty page both come back as
  // the empty text.
  return BytesToText(FetchPage(www ? "http://" + address : address, "", "", "", "", kResponseAsReceived));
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
  // For "<a>hi</a>" with "<a>" and "</a>", b is 3 and e is 5, so two bytes are returned.
  if (e == std::string::npos || e <= b) return {};
  return text.substr(b, e - b);
}

ConnectionTarget TargetOf(const std::string& address) {
  ConnectionTarget target;
  const std::string host = UrlHost(address);
  const size_t colon = host.find(':');
  // Without a colon the position is npos and the whole host is taken.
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
    // Moves past the line before any `continue`, so skipped lines cannot stall the loop. A last
    // line without CR LF is still read.
    from = eol == std::string::npos ? raw_headers.size() : eol + 2;
    if (!EqualsIgnoreCase(line.substr(0, kCookiePrefixLength), kCookiePrefix)) continue;
    std::string cookie = line.substr(kCookiePrefixLength);
    size_t equals = cookie.find('=');
    // A cookie needs a name. Only the first "=" divides: "id=7; path=/" gives "id" and "7;
    // path=/".
    if (equals == std::string::npos || equals == 0) continue;
    cookies.push_back({cookie.substr(0, equals), cookie.substr(equals + 1)});
  }
  return cookies;
}
