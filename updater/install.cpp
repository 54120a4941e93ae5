#include "updater/install.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <vector>

#include "core/folders.h"
#include "ui/com.h"
#include "ui/dialogs.h"
#include "ui/files.h"
#include "ui/form.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "updater/placement.h"
#include "updater/zip_reader.h"

namespace updater {

namespace {

std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

template <typename Visit>
DWORD WalkProcesses(Visit visit) {
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (visit(entry)) return entry.th32ProcessID;
  }
  return 0;
}

BOOL CALLBACK FindOwnWindow(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The package's files by the merge rule: the files directly in the top
// folder go over the program's, replacing what is there; in subfolders a
// file goes only where none of its name is yet; folders whose names begin
// with "." are left out.
void PlanPlacings(const std::wstring& source_in, const std::wstring& target_in, bool replace,
                  std::vector<Placing>* plan) {
  const std::wstring source = WithBackslash(source_in), target = WithBackslash(target_in);
  WIN32_FIND_DATAW data;
  for (bool folders : {false, true}) {
    HANDLE find = FindFirstFileW((source + L"*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      const std::wstring name = data.cFileName;
      const bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (is_folder != folders) continue;
      if (!folders) {
        if (replace || GetFileAttributesW((target + name).c_str()) == INVALID_FILE_ATTRIBUTES)
          plan->push_back({source + name, target + name});
      } else if (!name.empty() && name[0] != L'.') {
        PlanPlacings(source + name, target + name, false, plan);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
}

}  // namespace

DWORD ProcessIdByName(const std::wstring& name) {
  return WalkProcesses([&](const PROCESSENTRY32W& e) { return name == e.szExeFile; });
}

bool TerminateProcessByName(const std::wstring& name) {
  bool ended = false;
  WalkProcesses([&](const PROCESSENTRY32W& e) {
    if (name != e.szExeFile) return false;
    ui::Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, e.th32ProcessID));
    ended = process && TerminateProcess(process.get(), 0);
    return ended;
  });
  return ended;
}

bool FolderIsUsable(const std::wstring& path) {
  if (path.find_first_not_of(L' ') == std::wstring::npos) return false;
  const std::wstring probe = path + L"\\TEMP.TMP";
  {
    ui::FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      const unsigned char bytes[] = {2, 3, 4};
      DWORD written = 0;
      WriteFile(file.get(), bytes, sizeof(bytes), &written, nullptr);
    }
  }
  const bool exists = GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(probe.c_str());
  return exists;
}

bool CanWriteFolder(const std::wstring& folder, DWORD* error) {
  static std::atomic<unsigned> checks{0};
  const std::wstring base = WithBackslash(folder) + L".korrin-write-check-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  DWORD failed = ERROR_FILE_EXISTS;
  // A name that is taken (a check of another run left it) is passed by.
  for (int attempt = 0; attempt < 8 && failed == ERROR_FILE_EXISTS; ++attempt) {
    const std::wstring probe = base + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++checks) + L".tmp";
    // Deleted when its handle closes, also when this program is ended
    // before it gets there; a folder whose files cannot be deleted cannot
    // have them replaced either, and fails here.
    ui::FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) {
      failed = GetLastError();
      continue;
    }
    const unsigned char byte = 0;
    DWORD written = 0;
    failed = WriteFile(file.get(), &byte, 1, &written, nullptr) && written == 1 ? ERROR_SUCCESS : GetLastError();
  }
  if (error) *error = failed;
  return failed == ERROR_SUCCESS;
}

void DeleteFolder(const std::wstring& path) {
  ui::ComScope com;
  ui::Automation fso(L"scripting.FileSystemObject");
  ui::Variant folder;
  std::vector<ui::Variant> args;
  args.push_back(ui::Variant::Text(path));
  if (!fso.Call(L"GetFolder", std::move(args), &folder) || !folder.object()) return;
  if (ui::Automation(folder.object()).Call(L"Delete", {})) return;
  // Some implementations of the object (Wine's) lack Folder.Delete; the
  // object's own DeleteFolder does the same, with force off like Delete().
  args.clear();
  args.push_back(ui::Variant::Text(path));
  args.push_back(ui::Variant::Bool(false));
  fso.Call(L"DeleteFolder", std::move(args));
}

void CleanTemp(const TempPaths& temp) {
  DeleteFileW(temp.package().c_str());
  DeleteFolder(temp.folder());
}

InstallOutcome InstallPackage(const UpdateJob& job, const TempPaths& temp) {
  const std::wstring program_folder = DirectoryPart(job.program_path);
  Placement placement(program_folder);
  if (job.package_kind == L".exe") return PlaceAll(&placement, {{temp.package(), job.program_path}});
  const int unpacked = UnpackZip(temp.package(), temp.folder());
  if (unpacked != kZipDone) {
    InstallOutcome outcome;
    outcome.reason = "更新包无法解开（结果 " + std::to_string(unpacked) + "）";
    return outcome;
  }
  DeleteFileW(temp.package().c_str());
  std::vector<Placing> plan;
  PlanPlacings(temp.folder(), program_folder, true, &plan);
  InstallOutcome outcome = PlaceAll(&placement, plan);
  DeleteFolder(temp.folder());
  return outcome;
}

std::wstring InstallFailureCause(const InstallOutcome& outcome) {
  return outcome.file.empty() ? ui::Wide(outcome.reason)
                              : L"无法替换文件 " + outcome.file + L"（" + ui::Wide(outcome.reason) + L"）";
}

std::wstring InstallFailedText(const InstallOutcome& outcome) {
  const std::wstring what = InstallFailureCause(outcome);
  if (!outcome.old_files_folder.empty())
    return OldFilesLeftText(outcome.old_files_folder) + L"\r\n" + what +
           L"。\r\n请把那里的文件放回程序的文件夹，或到官方网站下载新版本。";
  return L"更新失败：" + what + L"。\r\n原来的程序没有改动。请关闭正在使用它的程序后再更新一次，或到官方网站下载新版本。";
}

void RunProgram(const std::wstring& path) {
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int ShowNotice(const std::wstring& text, UINT buttons) {
  HWND owner = nullptr;
  EnumWindows(FindOwnWindow, reinterpret_cast<LPARAM>(&owner));
  return ui::ShowMessage(owner, std::wstring_view(text), kNoticeCaption, buttons) - 1;
}

int ShowNotice(const std::string& gbk_text, UINT buttons) { return ShowNotice(ui::Wide(gbk_text), buttons); }

}  // namespace updater
