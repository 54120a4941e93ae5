// Prints what a window tree refresh costs on a hierarchy of 2000 windows
// (40 windows with 49 children each below one top-level window), shown in
// a visible tree control: the time, the item count and the longest step
// between two chances to process messages (clearing the old items is one
// step). The windows live on a thread of their own, so each title read is a
// real message exchange. The refresh is timed as the spy runs it (messages
// processed when 10 ms have passed), into an empty tree and replacing a full
// one, and with the pending messages processed after every child and item.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "spy/window_tree_view.h"
#include "ui/form.h"

namespace {

const int kBranches = 40, kLeaves = 49;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

const ui::FormDef kBenchForm{"窗口_测速", "窗口树测速", 500, 400, false, RGB(255, 255, 255)};
const ui::ControlDef kBenchControls[] = {{ui::Kind::TreeView, "树型框1", "", 0, 0, 480, 360, "", 0, -1}};

void Run(ui::TreeView& tree, HWND root, const char* label, const std::function<void()>& between) {
  double last = Now(), longest = 0;
  const double start = last;
  const int items = RefreshTreeView(tree, root, [&] {
    between();
    const double now = Now();
    longest = std::max(longest, now - last);
    last = now;
  });
  const double total = Now() - start;
  std::printf("refresh %-36s %8.1f ms  %5d items  longest step %.2f ms\n", label, total, items, longest);
}

}  // namespace

int main() {
  ui::Init();
  HWND root = nullptr;
  DWORD thread_id = 0;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    thread_id = GetCurrentThreadId();
    root = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"测速根窗口", WS_POPUP | WS_VISIBLE, 600, 100, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
    int id = 1;
    for (int b = 0; b < kBranches; ++b) {
      HWND branch =
          CreateWindowExW(0, L"Static", (L"分支" + std::to_wstring(b)).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                          root, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
      for (int l = 0; l < kLeaves; ++l)
        CreateWindowExW(0, L"Button", (L"叶子" + std::to_wstring(l)).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, branch,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
    }
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(root);
  });
  WaitForSingleObject(ready, INFINITE);
  std::printf("hierarchy: 1 top-level window, %d windows below it\n", kBranches * (1 + kLeaves));

  ui::Form form(kBenchForm, kBenchControls);
  form.ShowCentred();
  auto& tree = form.get<ui::TreeView>("树型框1");
  Run(tree, root, "into an empty tree", ui::KeepResponsive);
  Run(tree, root, "replacing the items", ui::KeepResponsive);
  Run(tree, root, "replacing, messages after each step", ui::ProcessMessages);

  PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  owner.join();
  CloseHandle(ready);
  return 0;
}
