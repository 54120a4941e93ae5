// Prints what one details fill costs for a plain button and for an edit box
// holding 1 MB of text, and what a mark's screen work costs. The windows live
// on a thread of their own, so every text read is a real message exchange.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "spy/spy_core.h"
#include "ui/text.h"

namespace {

double MedianMicroseconds(int runs, const std::function<void()>& work) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    times.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The program path as it was read before: the first module of a snapshot.
std::string ModuleSnapshotPath(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  std::string path = Module32FirstW(snapshot, &entry) ? ui::Gbk(entry.szExePath) : std::string();
  CloseHandle(snapshot);
  return path;
}

// The text as it was read before: all of it, on every move.
std::string WholeText(HWND hwnd) {
  const auto length = static_cast<size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<size_t>(SendMessageW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
  return ui::Gbk(text);
}

}  // namespace

int main() {
  HWND button = nullptr, edit = nullptr;
  DWORD thread_id = 0;
  volatile bool ready = false;
  std::thread owner([&] {
    thread_id = GetCurrentThreadId();
    HWND top = CreateWindowExW(0, L"Static", L"测速", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                               nullptr, nullptr);
    button = CreateWindowExW(0, L"Button", L"按钮", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, top, nullptr, nullptr,
                             nullptr);
    edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 40, 300, 100, top, nullptr,
                           nullptr, nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    std::wstring text;
    while (text.size() < 1000000) text += L"窗口探测的内容 abc 123\r\n";
    SetWindowTextW(edit, text.c_str());
    ready = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(top);
  });
  while (!ready) Sleep(5);
  POINT cursor{120, 120};
  spy::WindowDetails details;
  spy::TextReads reads;
  const double button_fill = MedianMicroseconds(200, [&] { spy::DescribeWindow(button, cursor, &reads, &details); });
  std::printf("details of a button:             %10.1f us (median of 200; goal <= 2000)\n", button_fill);
  const double edit_fill = MedianMicroseconds(30, [&] { spy::DescribeWindow(edit, cursor, &reads, &details); });
  std::printf("details of a 1 MB edit box:      %10.1f us (median of 30; goal <= 5000; %zu bytes shown)\n", edit_fill,
              details.content.size());
  // What each piece costs, against the way it was done before: a module
  // snapshot for the program path, the whole text read on every move.
  const double path = MedianMicroseconds(200, [&] { spy::ProcessImagePath(GetCurrentProcessId()); });
  const double snapshot = MedianMicroseconds(50, [&] { ModuleSnapshotPath(GetCurrentProcessId()); });
  std::printf("program path asked of the process: %8.1f us; by module snapshot %8.1f us (%.1fx faster)\n", path,
              snapshot, snapshot / path);
  const double capped = MedianMicroseconds(30, [&] { spy::ReadControlContent(edit, &reads); });
  const double whole = MedianMicroseconds(30, [&] { WholeText(edit); });
  std::printf("text of the 1 MB edit box, capped: %8.1f us; read whole %8.1f us (%.1fx faster)\n", capped, whole,
              whole / capped);
  std::printf("mark, screen work of 4 toggles:  %10.1f us (median of 50; pauses not counted)\n",
              MedianMicroseconds(50, [&] {
                spy::SpyState state;
                for (int i = 0; i < 4; ++i) spy::ToggleFrame(state, edit);
              }));
  PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  owner.join();
  return 0;
}
