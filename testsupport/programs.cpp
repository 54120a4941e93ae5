#include "testsupport/programs.h"

#include <sddl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "testsupport/controls.h"
#include "testsupport/environment.h"
#include "testsupport/waiting.h"
#include "ui/files.h"

namespace drive {

namespace {

bool CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
    else
      ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

struct ProcessWindows {
  DWORD pid;
  std::vector<HWND> visible, hidden;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM lp) {
  auto* found = reinterpret_cast<ProcessWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == found->pid) (IsWindowVisible(hwnd) ? found->visible : found->hidden).push_back(hwnd);
  return TRUE;
}

}  // namespace

std::wstring StageDir() { return EnvironmentValue(L"KORRIN_STAGE"); }

std::wstring TestDir() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\'));
}

ProgramDir::ProgramDir(const std::string* start_ini, std::wstring_view name) {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  path_ = std::wstring(temp) + std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
  const std::wstring stage = StageDir();
  if (stage.empty()) {
    // Without it the copy would start at the root of the drive.
    std::fprintf(stderr, "KORRIN_STAGE names no program directory; run the tests through ctest\n");
    std::abort();
  }
  CopyTree(stage, path_);
  if (start_ini) {
    if (start_ini->empty())
      DeleteFileW((path_ + L"\\Start.ini").c_str());
    else
      WriteFile(L"Start.ini", *start_ini);
  }
}

ProgramDir::~ProgramDir() { ui::RemoveFolderTree(path_); }

void ProgramDir::WriteFile(const std::wstring& relative, const std::string& bytes) const {
  ui::WriteFileBytes(path_ + L"\\" + relative, ui::Bytes(bytes.begin(), bytes.end()));
}

TempFolderForPrograms::TempFolderForPrograms(const std::wstring& path) : path_(path) {
  CreateDirectoryW(path_.c_str(), nullptr);
  for (const wchar_t* name : {L"TMP", L"TEMP"}) {
    saved_.emplace_back(name, EnvironmentValue(name));
    SetEnvironmentVariableW(name, path_.c_str());
  }
}

TempFolderForPrograms::~TempFolderForPrograms() {
  for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name.c_str(), value.c_str());
  ui::RemoveFolderTree(path_);
}

std::unique_ptr<Program> Program::Start(const std::wstring& dir, const std::wstring& exe, const std::wstring& arguments,
                                        const std::vector<std::wstring>& environment) {
  return Start(dir, exe, arguments, environment, nullptr);
}

std::unique_ptr<Program> Program::StartClosed(const std::wstring& dir, const std::wstring& exe) {
  // Everyone may wait on it (SYNCHRONIZE); nothing else is granted.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x00100000;;;WD)", SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  auto program = Start(dir, exe, L"", {}, &attributes);
  LocalFree(descriptor);
  return program;
}

std::unique_ptr<Program> Program::Start(const std::wstring& dir, const std::wstring& exe, const std::wstring& arguments,
                                        const std::vector<std::wstring>& environment,
                                        SECURITY_ATTRIBUTES* process_attributes) {
  std::wstring path = dir.empty() ? exe : dir + L"\\" + exe;
  std::wstring command = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  std::wstring env_block;
  if (!environment.empty()) {
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* p = own; *p; p += wcslen(p) + 1) env_block.append(p).push_back(L'\0');
    FreeEnvironmentStringsW(own);
    for (const auto& e : environment) env_block.append(e).push_back(L'\0');
    env_block.push_back(L'\0');
  }
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring work_dir = path.substr(0, path.find_last_of(L'\\'));
  if (!CreateProcessW(path.c_str(), command.data(), process_attributes, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      env_block.empty() ? nullptr : env_block.data(), work_dir.c_str(), &si, &pi)) {
    // Said here, so that a start that fails names its cause in the test's output.
    std::fprintf(stderr, "CreateProcess of %ls failed with error %lu\n", path.c_str(), GetLastError());
    return nullptr;
  }
  CloseHandle(pi.hThread);
  std::unique_ptr<Program> program(new Program);
  program->process_ = pi.hProcess;
  program->pid_ = pi.dwProcessId;
  return program;
}

Program::~Program() {
  End();
  if (process_) CloseHandle(process_);
}

bool Program::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD Program::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool Program::WaitExit(DWORD timeout_ms) const { return WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0; }

std::vector<HWND> Program::Windows() const {
  ProcessWindows found{pid_, {}, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
  found.visible.insert(found.visible.end(), found.hidden.begin(), found.hidden.end());
  return found.visible;
}

HWND Program::WaitWindow(const std::wstring& window_class, DWORD timeout_ms) const {
  HWND result = nullptr;
  WaitUntil(
      [&] {
        for (HWND hwnd : Windows()) {
          if (IsWindowVisible(hwnd) && (window_class.empty() || ClassOf(hwnd) == window_class)) {
            result = hwnd;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return result;
}

HWND Program::Find(const std::wstring& name, const std::wstring& caption) const {
  for (HWND top : Windows())
    if (HWND found = drive::Find(top, name, caption)) return found;
  return nullptr;
}

HWND Program::WaitControl(const std::wstring& name, const std::wstring& caption, DWORD timeout_ms) const {
  HWND result = nullptr;
  WaitUntil([&] { return (result = Find(name, caption)) != nullptr; }, timeout_ms);
  return result;
}

void Program::End() {
  if (!process_ || !Running()) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 10000);
}

}  // namespace drive
