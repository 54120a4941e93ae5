// WinINet's half of tests/http_client.cpp.
#include <windows.h>
#include <wininet.h>

#include <cstring>

#include "tests/http_client.h"

bool SendWinInet(const wchar_t* method, const std::wstring& path, const char* body, const wchar_t* headers) {
  const Target t = Parse(g_address);
  HINTERNET session = InternetOpenW(L"KorrinTestClient/1.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return false;
  bool ok = false;
  if (HINTERNET connection = InternetConnectW(session, t.host.c_str(), t.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)) {
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
    if (t.https) flags |= INTERNET_FLAG_SECURE;
    if (HINTERNET request = HttpOpenRequestW(connection, method, path.c_str(), nullptr, nullptr, nullptr, flags, 0)) {
      const DWORD length = body ? static_cast<DWORD>(strlen(body)) : 0;
      ok = HttpSendRequestW(request, headers, headers ? static_cast<DWORD>(-1L) : 0, const_cast<char*>(body), length);
      if (ok) {
        char buffer[4096];
        DWORD got = 0;
        while (InternetReadFile(request, buffer, sizeof(buffer), &got) && got) {
        }
      }
      InternetCloseHandle(request);
    }
    InternetCloseHandle(connection);
  }
  InternetCloseHandle(session);
  return ok;
}

