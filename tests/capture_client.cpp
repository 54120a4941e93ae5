// A program of ours that makes WinINet requests when told, for the capture
// tests: started under the browser's name with a window of the browser's
// class it passes for sievo, started under another name it is some other
// program. Its command line is the server's address; a posted message makes
// it send one request there.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "core/page_fetcher.h"
#include "testsupport/socket_pair.h"
#include "ui/text.h"

namespace {

// wParam: 1 a POST of a form body to /form, 2 a GET of /page, 3 a burst of
// 20,000 small sends on a loopback connection of its own, 4 busy with the
// heaps from now on: the window's thread between its messages and a thread
// of its own all the time take and give back the process heap's lock and
// allocate and free, as a busy browser does; 5 a GET of /big (a download);
// 6 a POST of a GBK form to /form and 7 a GET of /page?q=1, both with a
// header holding quotes, '$' and '%'.
constexpr UINT kRequest = WM_APP + 1;
constexpr int kBurstSends = 20000;
const char kFormBody[] = "name=%E4%B8%AD&x=1";
const char kGbkFormBody[] = "name=中文&note=a \"b\" $c 100%";
const char kNoteHeader[] = "X-Note: say \"hi\" $HOME 100%\r\n";

std::string g_server;
bool g_busy_with_heaps = false;

// A round of taking and giving back the heaps' locks.
void HeapRound() {
  for (int i = 0; i < 1000; ++i) {
    HeapLock(GetProcessHeap());
    HeapUnlock(GetProcessHeap());
    void* volatile block = malloc(64);
    free(block);
  }
}

// Sends kBurstSends requests' first lines; the far end drops what comes
// with a plain read, which no hook sees.
void SendBurst() {
  drive::LoopbackSocketPair pair;
  std::thread reader([&pair] {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(reinterpret_cast<HANDLE>(pair.server), buffer, sizeof(buffer), &got, nullptr) && got) {
    }
  });
  const char line[] = "GET /x HTTP/1.1\n";
  for (int i = 0; i < kBurstSends; ++i) send(pair.client, line, 16, 0);
  shutdown(pair.client, SD_SEND);
  reader.join();
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRequest) {
    if (wp == 1) core::FetchPage(core::FetchRequest(g_server + "/form").WithMethod("POST").WithBody(kFormBody));
    if (wp == 2) core::FetchPage(core::FetchRequest(g_server + "/page").WithMethod("GET"));
    if (wp == 3) SendBurst();
    if (wp == 5) core::FetchPage(core::FetchRequest(g_server + "/big").WithMethod("GET"));
    if (wp == 6)
      core::FetchPage(core::FetchRequest(g_server + "/form")
                          .WithMethod("POST")
                          .WithHeaderLines(std::string(kNoteHeader) +
                                           "Content-Type: application/x-www-form-urlencoded; charset=gbk\r\n")
                          .WithBody(kGbkFormBody));
    if (wp == 7) core::FetchPage(core::FetchRequest(g_server + "/page?q=1").WithMethod("GET").WithHeaderLines(kNoteHeader));
    if (wp == 4 && !g_busy_with_heaps) {
      g_busy_with_heaps = true;
      std::thread([] {
        for (;;) HeapRound();
      }).detach();
    }
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// The text after the program's own name.
std::wstring Argument() {
  std::wstring line = GetCommandLineW();
  size_t end = line[0] == L'"' ? line.find(L'"', 1) : line.find(L' ');
  if (end == std::wstring::npos) return {};
  end = line.find_first_not_of(L' ', end + 1);
  return end == std::wstring::npos ? std::wstring() : line.substr(end);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_server = ui::Gbk(Argument());
  WNDCLASSW wc{};
  wc.lpfnWndProc = ClientProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"mzqrsievo";
  RegisterClassW(&wc);
  CreateWindowExW(0, L"mzqrsievo", L"capture client", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 600, 200, 80, nullptr,
                  nullptr, instance, nullptr);
  MSG msg;
  for (;;) {
    if (g_busy_with_heaps) {
      HeapRound();
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    } else if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      break;
    }
    if (msg.message == WM_QUIT) break;
    DispatchMessageW(&msg);
  }
  return 0;
}
