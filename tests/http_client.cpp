// A program that makes HTTP requests when told, for the tests that capture
// a program other than sievo: through WinHTTP or WinINet, as the programs
// our users capture do, over http:// or https://. Plain Win32, nothing of
// ours, so that it builds for either architecture.
//   http_client.exe winhttp|wininet <address of the server, "http://127.0.0.1:8080">
// A posted kRequest makes it send, on a thread of its own, so that its
// window answers meanwhile: wParam 1 a GET of /page, 2 a POST of a GBK form
// to /form, 3 lParam GETs of /n one after another (the benchmark's), 4 a GET
// of /page?again=1. It answers kCount with the requests it has completed.
// WinINet's requests are in http_client_wininet.cpp (its header and
// WinHTTP's do not go together).
#include "tests/http_client.h"

#include <windows.h>
#include <shellapi.h>
#include <winhttp.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr UINT kRequest = WM_APP + 1;
constexpr UINT kCount = WM_APP + 2;
// "name=中文&x=1" in GBK.
const char kGbkForm[] = "name=\xD6\xD0\xCE\xC4&x=1";

bool g_winhttp = true;
std::atomic<long> g_done{0};

}  // namespace

// What a request goes to, read from the command line's address.
Target Parse(const std::wstring& address) {
  Target t;
  std::wstring rest = address;
  if (rest.rfind(L"https://", 0) == 0) {
    t.https = true;
    rest = rest.substr(8);
    t.port = 443;
  } else if (rest.rfind(L"http://", 0) == 0) {
    rest = rest.substr(7);
  }
  const size_t slash = rest.find(L'/');
  if (slash != std::wstring::npos) rest = rest.substr(0, slash);
  const size_t colon = rest.find(L':');
  t.host = rest.substr(0, colon);
  if (colon != std::wstring::npos) t.port = static_cast<INTERNET_PORT>(_wtoi(rest.c_str() + colon + 1));
  return t;
}

std::wstring g_address;

namespace {

void ReadAllWinHttp(HINTERNET request) {
  char buffer[4096];
  DWORD got = 0;
  while (WinHttpReadData(request, buffer, sizeof(buffer), &got) && got) {
  }
}

bool SendWinHttp(const wchar_t* method, const std::wstring& path, const char* body, const wchar_t* headers) {
  const Target t = Parse(g_address);
  HINTERNET session = WinHttpOpen(L"KorrinTestClient/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return false;
  bool ok = false;
  if (HINTERNET connection = WinHttpConnect(session, t.host.c_str(), t.port, 0)) {
    if (HINTERNET request = WinHttpOpenRequest(connection, method, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                               WINHTTP_DEFAULT_ACCEPT_TYPES, t.https ? WINHTTP_FLAG_SECURE : 0)) {
      const DWORD length = body ? static_cast<DWORD>(strlen(body)) : 0;
      ok = WinHttpSendRequest(request, headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS, headers ? static_cast<DWORD>(-1L) : 0,
                              const_cast<char*>(body), length, length, 0) &&
           WinHttpReceiveResponse(request, nullptr);
      if (ok) ReadAllWinHttp(request);
      WinHttpCloseHandle(request);
    }
    WinHttpCloseHandle(connection);
  }
  WinHttpCloseHandle(session);
  return ok;
}

void Send(const wchar_t* method, const std::wstring& path, const char* body = nullptr,
          const wchar_t* headers = nullptr) {
  if (g_winhttp ? SendWinHttp(method, path, body, headers) : SendWinInet(method, path, body, headers)) ++g_done;
}

void Run(WPARAM what, LPARAM n) {
  switch (what) {
    case 1:
      Send(L"GET", L"/page");
      break;
    case 2:
      Send(L"POST", L"/form", kGbkForm, L"Content-Type: application/x-www-form-urlencoded; charset=gbk\r\n");
      break;
    case 3:
      for (LPARAM i = 0; i < n; ++i) Send(L"GET", L"/" + std::to_wstring(i));
      break;
    case 4:
      Send(L"GET", L"/page?again=1");
      break;
    default:
      break;
  }
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kRequest:
      std::thread(Run, wp, lp).detach();
      return 0;
    case kCount:
      return g_done.load();
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 3) return 2;
  g_winhttp = std::wstring(args[1]) != L"wininet";
  g_address = args[2];
  LocalFree(args);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KorrinHttpClient";
  RegisterClassW(&wc);
  const std::wstring title = std::wstring(L"HTTP 测试程序 ") + (g_winhttp ? L"WinHTTP" : L"WinINet") +
                             (sizeof(void*) == 8 ? L" 64 位" : L" 32 位");
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 100, 320,
                              160, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
