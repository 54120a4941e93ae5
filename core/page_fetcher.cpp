#include "core/page_fetcher.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "core/encoding.h"
#include "ui/handle.h"
#include "ui/system_functions.h"

namespace core {

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const char kHttpVersion[] = "HTTP/1.1";
const char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";
const char kProxyPrefix[] = "http=";
// Bytes asked of the client at a time: bench/fetch_bench on a 20 MB page
// read 64 KB pieces at 0.44x curl's speed, 256 KB at 0.50x, 1 MB at 0.56x,
// 4 MB no faster. A page of known smaller length gets a piece just larger.
constexpr DWORD kReadPiece = 1024 * 1024;
// A body announced larger than this is not reserved for in advance: the
// announcement is the server's word, the bytes that come are the fact.
constexpr uint64_t kMaxReserve = 64u << 20;
// Proxies remembered with a session of their own; others get one a request.
constexpr size_t kMaxSessions = 8;
constexpr DWORD kRawHeaderBuffer = 1024;
// Per step of the client (connect, send, each wait for data): an
// unreachable or silent server lets the call go after this long.
constexpr DWORD kTimeoutMs = 10000;

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsMethod(const std::string& method, std::string_view name) {
  return method.size() == name.size() && ui::GbkMatchesAt(method, 0, name, true);
}

// The methods the fetcher sends, in any letter case; the first two send
// no body.
const char* const kMethods[] = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};

bool Sendable(const std::string& method) {
  if (method.empty()) return true;
  for (const char* m : kMethods)
    if (IsMethod(method, m)) return true;
  return false;
}

// ---- WinINet, the system's own (ui::SystemModule), bound by name on first
// use and kept for the process: its cookie store lives in the module, so
// unloading it would lose the cookies of this session ----

template <typename F>
bool Bind(HMODULE module, const char* name, F* f) {
  *f = ui::ModuleFunction<F>(module, name);
  return *f != nullptr;
}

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
    const HMODULE m = ui::SystemModule(L"wininet.dll");
    if (!m) return;
    const bool all =
        Bind(m, "InternetOpenA", &InternetOpen) && Bind(m, "InternetSetOptionA", &InternetSetOption) &&
        Bind(m, "InternetConnectA", &InternetConnect) && Bind(m, "HttpOpenRequestA", &HttpOpenRequest) &&
        Bind(m, "HttpSendRequestA", &HttpSendRequest) && Bind(m, "InternetReadFile", &InternetReadFile) &&
        Bind(m, "HttpQueryInfoA", &HttpQueryInfo) && Bind(m, "InternetCloseHandle", &InternetCloseHandle) &&
        Bind(m, "InternetSetCookieA", &InternetSetCookie);
    if (all) module = m;
  }
};

const WinInet* Net() {
  static const WinInet bound;
  return bound.module ? &bound : nullptr;
}

struct InternetTraits {
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { Net()->InternetCloseHandle(h); }
};
using Internet = ui::ScopedHandle<HINTERNET, InternetTraits>;

// Set on the session and on every request: Windows hands the session's
// values down to the handles opened from it, Wine honours them on the
// request only.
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
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    buffer.assign(size, '\0');
    if (!net.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, &buffer[0], &size, nullptr)) return {};
  }
  buffer.resize(std::min<size_t>(size, buffer.size()));
  return BytesToText(ui::Bytes(buffer.begin(), buffer.end()));
}

// The client sessions of the process, one for direct requests and one for
// each proxy asked for: like a browser's, they keep connections alive and
// carry cookies from one request to the next. They are kept for the process,
// as the module is; WinINet lets several threads use one session at once.
class Sessions {
 public:
  // The session for the proxy text (blank: direct), opened on first use;
  // *owned is set when the caller must close it (too many proxies to keep).
  HINTERNET For(const WinInet& net, const std::string& proxy, bool* owned) {
    const bool direct = proxy.find_first_not_of(' ') == std::string::npos;
    const std::string key = direct ? std::string() : proxy;
    *owned = false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(key);
    if (it != sessions_.end()) return it->second;
    const std::string proxy_list = kProxyPrefix + proxy;
    HINTERNET session = net.InternetOpen(kAgent, direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                                         direct ? nullptr : proxy_list.c_str(), direct ? nullptr : "", 0);
    if (!session) return nullptr;
    SetTimeouts(net, session);
    if (sessions_.size() < kMaxSessions)
      sessions_[key] = session;
    else
      *owned = true;
    return session;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, HINTERNET> sessions_;
};

Sessions& ProcessSessions() {
  static Sessions* sessions = new Sessions;  // never destroyed: requests may still run at exit
  return *sessions;
}

// The body, read straight after what came before; a length the server
// announced is reserved for at once, within reason.
ui::Bytes ReadBody(const WinInet& net, HINTERNET request) {
  ui::Bytes result;
  DWORD length = 0, size = sizeof(length);
  DWORD piece_size = kReadPiece;
  if (net.HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr)) {
    result.reserve(static_cast<size_t>(std::min<uint64_t>(length, kMaxReserve)));
    // A small page needs no large piece: one a little larger than it sees the end at once.
    piece_size = std::min<DWORD>(kReadPiece, std::max<DWORD>(length, 4096) + 1);
  }
  std::unique_ptr<uint8_t[]> piece(new uint8_t[piece_size]);  // written before it is read
  DWORD got = 0;
  while (net.InternetReadFile(request, piece.get(), piece_size, &got) && got)
    result.insert(result.end(), piece.get(), piece.get() + got);
  return result;
}

}  // namespace

ui::Bytes FetchPage(const FetchRequest& asked) {
  const std::string address = CompleteAddress(asked.address);
  const std::string& method = asked.method;
  const std::string& header_lines = asked.header_lines;
  const std::string& body = asked.body;
  const ResponseKind kind = asked.kind;
  // Any other method sends nothing.
  if (!Sendable(method)) return {};
  const bool bodiless = method.empty() || IsMethod(method, "GET") || IsMethod(method, "HEAD");
  const WinInet* net = Net();
  const ConnectionTarget target = TargetOf(address);
  if (!net || target.server.empty() || target.port <= 0 || target.port > 65535) return {};

  bool owned = false;
  HINTERNET session = ProcessSessions().For(*net, asked.proxy, &owned);
  if (!session) return {};
  Internet client(owned ? session : nullptr);
  Internet connection(net->InternetConnect(session, target.server.c_str(), static_cast<INTERNET_PORT>(target.port),
                                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  // Always from the server, and never written to the URL cache: nothing
  // reads it back, and writing every body into a cache file cost as much
  // as receiving it.
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                      (target.secure ? INTERNET_FLAG_SECURE : 0);
  const std::string path = UrlPath(address);
  Internet request(net->HttpOpenRequest(connection.get(), method.empty() ? nullptr : method.c_str(), path.c_str(),
                                        kHttpVersion, nullptr, nullptr, flags, 0));
  if (!request) return {};
  SetTimeouts(*net, request.get());

  const SendableLines lines = SendableHeaderLines(header_lines);
  std::string headers = CompleteHeaderLines(lines.text, address, lines.omitted);
  const bool with_body = !bodiless && !body.empty();
  // A body is a form unless the caller's lines say what it is, or say it
  // is nothing in particular ("Content-Type:").
  const bool typed = HasHeaderLine(lines.text, "Content-Type") ||
                     std::any_of(lines.omitted.begin(), lines.omitted.end(),
                                 [](const std::string& name) { return IsMethod(name, "Content-Type"); });
  if (with_body && !typed) headers += kFormContentType;
  if (with_body) headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  ui::Bytes result;
  if (net->HttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                           with_body ? const_cast<char*>(body.data()) : nullptr,
                           with_body ? static_cast<DWORD>(body.size()) : 0)) {
    result = ReadBody(*net, request.get());
  }
  const std::string raw_headers = RawHeaders(*net, request.get());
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
  return BytesToText(FetchPage(FetchRequest(www ? "http://" + address : address)));
}

}  // namespace core
