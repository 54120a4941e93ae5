// Korrin's start against an empty Win32 window started the same way: from
// process creation until a visible top-level window of the process answers
// WM_NULL. Five starts of each, in turn: the empty window, Korrin from a
// fresh copy of the staged program directory with its default settings (no
// feed page), and Korrin whose feed page is on a loopback server that
// accepts and never answers. Prints the medians, Korrin's ratio to the
// empty window and what the silent feed adds, with the goals: Korrin at
// most 1.5 times the empty window, and the silent feed within 100 ms of no
// feed. Run from the build tree: ./wine-run.sh bench/start_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/driver.h"
#include "testsupport/http_server.h"
#include "testsupport/probe.h"

namespace {

constexpr int kStarts = 5;

struct Found {
  DWORD pid;
  HWND window;
};

BOOL CALLBACK FindShown(HWND w, LPARAM lp) {
  auto* found = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == found->pid && IsWindowVisible(w) && !GetWindow(w, GW_OWNER)) {
    found->window = w;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds from CreateProcess until a shown window of the program
// answers WM_NULL; -1 when none did within a minute. The program is ended.
double StartMs(const std::wstring& path) {
  std::wstring command = L"\"" + path + L"\"";
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const double start = drive::WindowProbe::Now();
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return -1;
  double ms = -1;
  Found found{pi.dwProcessId, nullptr};
  while (drive::WindowProbe::Now() - start < 60000) {
    found.window = nullptr;
    EnumWindows(FindShown, reinterpret_cast<LPARAM>(&found));
    DWORD_PTR ignored = 0;
    if (found.window && SendMessageTimeoutW(found.window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored)) {
      ms = drive::WindowProbe::Now() - start;
      break;
    }
    Sleep(1);
  }
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Print(const char* what, const std::vector<double>& v) {
  std::printf("%-14s", what);
  for (double ms : v) std::printf(" %7.1f", ms);
  std::printf("   median %7.1f ms\n", Median(v));
}

}  // namespace

int main() {
  drive::ProgramDir dir;
  const std::wstring korrin = dir.path() + L"\\Korrin.exe";
  const std::wstring empty = drive::TestDir() + L"\\empty_window.exe";
  drive::LoopbackServer silent;
  silent.SetSilent(true);
  const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[更新]\r\n地址=" + silent.Url("/feed") + "\r\n";
  drive::ProgramDir silent_dir(&ini);
  const std::wstring korrin_silent = silent_dir.path() + L"\\Korrin.exe";
  // One start of each first, not counted: Wine's first start of a program
  // reads its libraries from disk.
  StartMs(empty);
  StartMs(korrin);
  StartMs(korrin_silent);
  std::vector<double> korrin_ms, silent_ms, empty_ms;
  for (int i = 0; i < kStarts; ++i) {
    empty_ms.push_back(StartMs(empty));
    korrin_ms.push_back(StartMs(korrin));
    silent_ms.push_back(StartMs(korrin_silent));
  }
  Print("empty window", empty_ms);
  Print("Korrin", korrin_ms);
  Print("silent feed", silent_ms);
  const double ratio = Median(korrin_ms) / Median(empty_ms);
  std::printf("Korrin takes %.2fx the empty window's start (goal at most 1.5x: %s)\n", ratio,
              ratio <= 1.5 ? "met" : "not met");
  const double added = Median(silent_ms) - Median(korrin_ms);
  std::printf("a silent feed adds %+.1f ms to Korrin's start (goal within 100 ms: %s)\n", added,
              added <= 100 && added >= -100 ? "met" : "not met");
  return 0;
}
