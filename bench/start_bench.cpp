// Korrin's start against an empty Win32 window started the same way: from
// process creation until a visible top-level window of the process answers
// WM_NULL. Five starts of each, alternating; prints the medians, their
// ratio and the goal (Korrin at most twice the empty window). Korrin starts
// from a fresh copy of the staged program directory with its default
// settings. Run from the build tree: ./wine-run.sh bench/start_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/driver.h"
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
  // One start of each first, not counted: Wine's first start of a program
  // reads its libraries from disk.
  StartMs(empty);
  StartMs(korrin);
  std::vector<double> korrin_ms, empty_ms;
  for (int i = 0; i < kStarts; ++i) {
    empty_ms.push_back(StartMs(empty));
    korrin_ms.push_back(StartMs(korrin));
  }
  Print("empty window", empty_ms);
  Print("Korrin", korrin_ms);
  const double ratio = Median(korrin_ms) / Median(empty_ms);
  std::printf("Korrin takes %.2fx the empty window's start (goal at most 2x: %s)\n", ratio,
              ratio <= 2.0 ? "met" : "not met");
  return 0;
}
