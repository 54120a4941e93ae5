/*
 * Wraps the WinINet calls for cutting an address apart, opening a GET request and reading a
 * response. CrackAddress supplies the host, port and path that the connection and OpenGetRequest
 * need, and the Query functions make sense only once the request has been sent. FetchSmall runs
 * the whole chain from session to connection to request, and checks the status before it reads the
 * body.
 */
#include "updater/internet.h"

#include <cstdlib>

#include "ui/text.h"

namespace updater {

namespace {

constexpr DWORD kHttpFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                             INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION;

}  // namespace

// A GET request for the address's path, never answered from a cache.
HINTERNET OpenGetRequest(HINTERNET connection, const InternetAddress& a) {
  // WinINet reads the accept types up to a null pointer, so the last entry must stay.
  static const wchar_t* kAccept[] = {L"*/*", nullptr};
  // The port alone does not turn on TLS: an https address needs INTERNET_FLAG_SECURE on the
  // request as well.
  return HttpOpenRequestW(connection, L"GET", a.path.c_str(), nullptr, nullptr, kAccept,
                          kHttpFlags | (a.secure ? INTERNET_FLAG_SECURE : 0), 0);
}

bool CrackAddress(const std::string& gbk, InternetAddress* out) {
  std::wstring url = ui::Wide(gbk);
  wchar_t host[256], user[256], password[256], path[4096], extra[4096];
  // Lengths go in as buffer sizes in characters and come back as the length of each part. A part
  // too long for its buffer makes the whole call fail.
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUserName = user;
  parts.dwUserNameLength = 256;
  parts.lpszPassword = password;
  parts.dwPasswordLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 4096;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = 4096;
  if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS &&
      parts.nScheme != INTERNET_SCHEME_FTP)
    return false;
  out->ftp = parts.nScheme == INTERNET_SCHEME_FTP;
  out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out->host.assign(host, parts.dwHostNameLength);
  out->user.assign(user, parts.dwUserNameLength);
  out->password.assign(password, parts.dwPasswordLength);
  out->path.assign(path, parts.dwUrlPathLength);
  // The query comes back apart from the path and is joined on again: "/a" and "?v=2" give
  // "/a?v=2".
  out->path.append(extra, parts.dwExtraInfoLength);
  if (out->path.empty()) out->path = L"/";
  out->port = parts.nPort;
  return !out->host.empty();
}

std::string QueryText(HINTERNET request, DWORD what) {
  wchar_t buffer[512];
  DWORD size = sizeof(buffer);
  DWORD index = 0;
  if (!HttpQueryInfoW(request, what, buffer, &size, &index)) return {};
  // The size comes back in bytes: 20 bytes are 10 characters.
  return ui::Gbk(std::wstring_view(buffer, size / sizeof(wchar_t)));
}

int QueryStatus(HINTERNET request) {
  DWORD status = 0, size = sizeof(status), index = 0;
  // With the number flag WinINet writes a DWORD instead of text. 0 is no HTTP status, so it can
  // stand for failure.
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index)) return 0;
  return static_cast<int>(status);
}

int64_t QueryLength(HINTERNET request) {
  std::string text = QueryText(request, HTTP_QUERY_CONTENT_LENGTH);
  if (text.empty()) return -1;
  char* end = nullptr;
  long long n = std::strtoll(text.c_str(), &end, 10);
  // An end still at the start means no digits were read. "1048576" gives 1048576, while "abc" and
  // "-5" both give -1.
  return end != text.c_str() && n >= 0 ? n : -1;
}

bool FetchSmall(const std::string& address, size_t max_bytes, int timeout_ms, std::string* body) {
  body->clear();
  InternetAddress a;
  if (!CrackAddress(address, &a) || a.ftp) return false;
  InternetHandle session(InternetOpenW(L"Korrin-update", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return false;
  DWORD timeout = static_cast<DWORD>(timeout_ms);
  // Set on the session before the connection is opened, so that the connection and request inherit
  // the timeouts.
  InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
  InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
  InternetSetOptionW(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));
  InternetHandle connection(
      InternetConnectW(session.get(), a.host.c_str(), a.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return false;
  InternetHandle request(OpenGetRequest(connection.get(), a));
  if (!request || !HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0) || QueryStatus(request.get()) != 200)
    return false;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request.get(), buffer, sizeof(buffer), &got)) return false;
    // A successful read of zero bytes marks the end of the response.
    if (!got) return true;
    body->append(buffer, got);
    // Checked after each piece, so the body passes the limit by at most one buffer before the
    // fetch gives up. After false it may hold a partial response.
    if (body->size() > max_bytes) return false;
  }
}

}  // namespace updater
