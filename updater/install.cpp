#include "updater/install.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include "core/folders.h"
#include "ui/com.h"
#include "ui/form.h"
#include "ui/handle.h"
#include "ui/text.h"
#include "updater/zip_reader.h"

namespace update {

namespace {

std::wstring W(const std::string& gbk) { return ui::Wide(gbk); }

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

using ui::FolderExists;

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

}  // namespace

DWORD ProcessIdByName(const std::string& name) {
  std::wstring wanted = W(name);
  return WalkProcesses([&](const PROCESSENTRY32W& e) { return wanted == e.szExeFile; });
}

bool TerminateProcessByName(const std::string& name) {
  std::wstring wanted = W(name);
  bool ended = false;
  WalkProcesses([&](const PROCESSENTRY32W& e) {
    if (wanted != e.szExeFile) return false;
    ui::Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, ProcessIdByName(name)));
    ended = process && TerminateProcess(process.get(), 0);
    return ended;
  });
  return ended;
}

bool FolderIsUsable(const std::string& path) {
  size_t first = path.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  std::wstring probe = W(path + "\\TEMP.TMP");
  {
    ui::FileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      const unsigned char bytes[] = {2, 3, 4};
      DWORD written = 0;
      WriteFile(file.get(), bytes, sizeof(bytes), &written, nullptr);
    }
  }
  bool exists = GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileW(probe.c_str());
  return exists;
}

void CopyFolderTree(const std::string& source_in, const std::string& target_in, bool overwrite) {
  std::string source = WithBackslash(source_in);
  if (!FolderIsUsable(target_in)) CreateFolderTree(target_in);
  std::string target = WithBackslash(target_in);

  WIN32_FIND_DATAW data;
  for (bool folders : {false, true}) {
    HANDLE find = FindFirstFileW(W(source + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      std::string name = ui::Gbk(data.cFileName);
      bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (is_folder != folders) continue;
      if (!folders) {
        CopyFileW(W(source + name).c_str(), W(target + name).c_str(), overwrite ? FALSE : TRUE);
      } else if (!name.empty() && name[0] != '.') {
        CopyFolderTree(source + name, target + name, false);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
}

void DeleteFolder(const std::string& path) {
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
  DeleteFileW(W(temp.package()).c_str());
  DeleteFolder(temp.folder());
}

int InstallPackage(const UpdateJob& job, const TempPaths& temp) {
  if (job.package_kind == ".exe") {
    return CopyFileW(W(temp.package()).c_str(), W(job.program_path).c_str(), FALSE) ? 1 : 0;
  }
  int result = UnpackZip(temp.package(), temp.folder());
  if (result == kZipDone) {
    DeleteFileW(W(temp.package()).c_str());
    CopyFolderTree(temp.folder(), DirectoryPart(job.program_path), true);
    DeleteFolder(temp.folder());
  }
  return result;
}

void RunProgram(const std::string& path) {
  ShellExecuteW(nullptr, L"open", W(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int ShowNotice(const std::string& text, UINT buttons) {
  HWND owner = nullptr;
  EnumWindows(FindOwnWindow, reinterpret_cast<LPARAM>(&owner));
  return ui::ShowMessage(owner, text, kNoticeCaption, buttons) - 1;
}

}  // namespace update
