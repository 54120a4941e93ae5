// Prints what a window tree refresh costs on a hierarchy of 2000 windows
// (40 windows with 49 children each below one top-level window), shown in a
// visible tree control: the time, the item count and the longest step
// between two chances to process messages (the listing runs on a worker,
// the tree is filled in slices). The windows belong to another
// process, as the spy sees other programs' windows: into an empty tree, the
// same tree again, and a tree of another shape (50 windows with 39 children)
// replacing it. For reference, the first refresh again with the windows on
// another thread of this process, where every title read is a message
// exchange with that thread.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "spy/window_tree.h"
#include "spy/window_tree_view.h"
#include "ui/form.h"

namespace {

const wchar_t kHostArgument[] = L"--host";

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
const ui::ControlDef kBenchControls[] = {{ui::Kind::TreeView, "树型框1", "", 0, 0, 480, 360}};

// A top-level window titled `title` with branches x leaves windows below it.
HWND MakeHierarchy(const wchar_t* title, int branches, int leaves, int x) {
  HWND root = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", title, WS_POPUP | WS_VISIBLE, x, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  int id = 1;
  for (int b = 0; b < branches; ++b) {
    HWND branch = CreateWindowExW(0, L"Static", (L"分支" + std::to_wstring(b)).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                  10, root, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
    for (int l = 0; l < leaves; ++l)
      CreateWindowExW(0, L"Button", (L"叶子" + std::to_wstring(l)).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, branch,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
  }
  return root;
}

// A refresh as the spy page makes it: listed on a worker, the tree brought
// up to date in slices on this thread, whose message loop runs meanwhile.
// The longest step is the longest time a message took to handle.
void Run(ui::Form& form, ui::TreeView& tree, HWND root, const char* label) {
  int items = -1;
  spy::WindowTree refresh(form, tree, [&](int count) { items = count; });
  const double start = Now();
  double longest = 0;
  refresh.Refresh(root);
  MSG msg;
  while (items < 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    const double before = Now();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    longest = std::max(longest, Now() - before);
  }
  const double total = Now() - start;
  std::printf("refresh %-44s %8.1f ms  %5d items  longest step %6.2f ms  (goals: <= 500 ms, steps <= 50 ms)\n", label,
              total, items, longest);
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

// Where a refresh's time goes: the listing alone (every question the tree
// asks of the system, no tree control), and one question (a window's style)
// asked of each of the other program's windows.
void ShowFloor(HWND root) {
  double start = Now();
  const size_t listed = spy::ListWindowTree(root).size();
  const double listing = Now() - start;
  std::vector<HWND> windows;
  EnumChildWindows(root, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  start = Now();
  for (HWND w : windows) GetWindowLongPtrW(w, GWL_STYLE);
  const double question = (Now() - start) * 1000.0 / static_cast<double>(windows.size());
  std::printf("listing alone, no tree control, %8.1f ms for %zu windows (%.0f us a window); one question to a window of "
              "another program %.0f us\n",
              listing, listed, listing * 1000.0 / static_cast<double>(listed), question);
}

HWND WaitWindow(const wchar_t* title) {
  HWND found = nullptr;
  for (int i = 0; i < 2000 && !(found = FindWindowW(L"Static", title)); ++i) Sleep(10);
  return found;
}

}  // namespace

int main() {
  ui::Init();
  if (wcsstr(GetCommandLineW(), kHostArgument)) {
    // The other program: both hierarchies, until told to go. They are
    // painted before their titles say they are ready, so the measuring does
    // not compete with the other program's first paint.
    HWND a = MakeHierarchy(L"测速中", 40, 49, 600), b = MakeHierarchy(L"测速中", 50, 39, 650);
    for (HWND root : {a, b}) RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetWindowTextW(a, L"测速根窗口甲");
    SetWindowTextW(b, L"测速根窗口乙");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + kHostArgument;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION host{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &host)) return 1;
  HWND a = WaitWindow(L"测速根窗口甲"), b = WaitWindow(L"测速根窗口乙");
  std::printf("hierarchies: 1 top-level window with 2000 windows below it, another with 2000 in another shape\n");

  ui::Form form(kBenchForm, kBenchControls);
  form.ShowCentred();
  auto& tree = form.get<ui::TreeView>("树型框1");
  Run(form, tree, a, "another program's windows, into an empty tree");
  Run(form, tree, a, "the same tree again");
  Run(form, tree, b, "another tree replacing it");
  ShowFloor(a);

  // The reference: the same hierarchy on a thread of this process.
  HWND local = nullptr;
  DWORD thread_id = 0;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    thread_id = GetCurrentThreadId();
    local = MakeHierarchy(L"测速本地根窗口", 40, 49, 700);
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(local);
  });
  WaitForSingleObject(ready, INFINITE);
  Run(form, tree, local, "a thread of this process (a message per title)");
  PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  owner.join();

  TerminateProcess(host.hProcess, 0);
  CloseHandle(host.hProcess);
  CloseHandle(host.hThread);
  CloseHandle(ready);
  return 0;
}
