#include "capture/process_list.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <unordered_map>

#include "ui/fault.h"
#include "ui/gbk.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace capture {

namespace {

// The architecture of an open process: 64 on a 64-bit system unless the
// process runs as a 32-bit one there.
int BitsOf(HANDLE process) {
  BOOL ours = FALSE, theirs = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &ours)) return 0;
  const bool system_64 = sizeof(void*) == 8 || ours;
  if (!system_64) return 32;
  if (!IsWow64Process(process, &theirs)) return 0;
  return theirs ? 32 : 64;
}

int BitsOf(DWORD id) {
  ui::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  return process ? BitsOf(process.get()) : 0;
}

// The title of each process's first visible, unowned top-level window. The
// system keeps those titles itself: reading them sends the windows nothing.
BOOL CALLBACK NoteTitle(HWND hwnd, LPARAM lp) {
  return ui::Guarded("listing the programs' windows", [&] {
    auto* titles = reinterpret_cast<std::unordered_map<DWORD, std::string>*>(lp);
    if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER)) return TRUE;
    DWORD id = 0;
    GetWindowThreadProcessId(hwnd, &id);
    if (titles->count(id)) return TRUE;
    wchar_t text[256];
    const int n = GetWindowTextW(hwnd, text, 256);
    if (n > 0) titles->emplace(id, ui::Gbk(std::wstring(text, static_cast<size_t>(n))));
    return TRUE;
  });
}

std::unordered_map<DWORD, std::string> WindowTitles() {
  std::unordered_map<DWORD, std::string> titles;
  EnumWindows(NoteTitle, reinterpret_cast<LPARAM>(&titles));
  return titles;
}

bool SystemProcess(DWORD id, const std::string& name) {
  return id == 0 || id == 4 || name.empty() || name == "System" || name == "[System Process]";
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses() {
  std::vector<RunningProcess> list;
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return list;
  const std::unordered_map<DWORD, std::string> titles = WindowTitles();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    const std::string name = ui::Gbk(entry.szExeFile);
    if (entry.th32ProcessID == GetCurrentProcessId() || SystemProcess(entry.th32ProcessID, name)) continue;
    RunningProcess p;
    p.id = static_cast<int32_t>(entry.th32ProcessID);
    p.name = name;
    p.bits = BitsOf(entry.th32ProcessID);
    const auto title = titles.find(entry.th32ProcessID);
    if (title != titles.end()) p.title = title->second;
    list.push_back(std::move(p));
  }
  std::sort(list.begin(), list.end(), [](const RunningProcess& a, const RunningProcess& b) {
    const std::string x = ui::GbkLowerAscii(a.name), y = ui::GbkLowerAscii(b.name);
    return x != y ? x < y : a.id < b.id;
  });
  return list;
}

ProcessCheck CheckProcess(int32_t id, RunningProcess* out) {
  if (id <= 0) return ProcessCheck::kNoSuchProcess;
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ProcessCheck::kNoSuchProcess;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID != static_cast<DWORD>(id)) continue;
    const std::string name = ui::Gbk(entry.szExeFile);
    if (SystemProcess(entry.th32ProcessID, name)) return ProcessCheck::kSystem;
    ui::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED ? ProcessCheck::kNoAccess : ProcessCheck::kNoSuchProcess;
    // Listed, but ended since: nothing to go into.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return ProcessCheck::kNoSuchProcess;
    out->id = id;
    out->name = name;
    out->bits = BitsOf(process.get());
    const auto titles = WindowTitles();
    const auto title = titles.find(entry.th32ProcessID);
    out->title = title == titles.end() ? std::string() : title->second;
    return ProcessCheck::kRunning;
  }
  return ProcessCheck::kNoSuchProcess;
}

std::string ProcessCheckMessage(ProcessCheck check, int32_t id) {
  switch (check) {
    case ProcessCheck::kRunning:
      return {};
    case ProcessCheck::kNoSuchProcess:
      return "没有进程 ID 为 " + std::to_string(id) + " 的程序在运行（它可能已经结束）。";
    case ProcessCheck::kSystem:
      return "进程 " + std::to_string(id) + " 是系统自己的，不是一个 Windows 程序。";
    case ProcessCheck::kNoAccess:
      return "它属于另一个用户或以更高的权限运行，需要以管理员身份运行 Korrin。";
  }
  return {};
}

}  // namespace capture
