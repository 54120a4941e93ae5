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

// The system's words for the last error, in GBK, without the line break.
std::string LastErrorText() {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring words = text ? text : L"";
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ')) words.pop_back();
  return "错误 " + std::to_string(error) + (words.empty() ? "" : "：" + ui::Gbk(words));
}

// One file of the package put where it goes: it replaces a file of the
// program, or it is a new one.
struct Placing {
  std::wstring source, target;
};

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

// Puts files over the program so that it can all be undone: a file that is
// replaced is first moved aside (renamed, so it never leaves its disk) into
// a folder of the program's own, and every file and folder made is noted.
class Placement {
 public:
  explicit Placement(const std::wstring& program_folder) : folder_(WithBackslash(program_folder)) {
    // A folder no earlier, interrupted update left behind.
    const std::wstring base = folder_ + L".update-old";
    aside_ = base;
    for (int n = 2; GetFileAttributesW(aside_.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
      aside_ = base + L"-" + std::to_wstring(n);
  }

  // False, with the reason, when the file could not be put; what was there
  // is back in its place then.
  bool Put(const Placing& p, std::string* reason) {
    const std::wstring folder = ui::FolderOf(p.target);
    for (const std::wstring& level : core::FolderLevels(folder)) {
      if (ui::FolderExists(level)) continue;
      if (!CreateDirectoryW(level.c_str(), nullptr)) {
        *reason = "无法建立文件夹（" + LastErrorText() + "）";
        return false;
      }
      made_folders_.push_back(level);
    }
    Done done{p.target, {}};
    if (GetFileAttributesW(p.target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      done.kept = AsidePath(p.target);
      if (!core::CreateFolderTree(ui::FolderOf(done.kept)) || !MoveFileExW(p.target.c_str(), done.kept.c_str(), 0)) {
        *reason = "无法替换（" + LastErrorText() + "）";
        return false;
      }
    }
    if (!CopyFileW(p.source.c_str(), p.target.c_str(), TRUE)) {
      *reason = "无法写入（" + LastErrorText() + "）";
      if (!done.kept.empty()) MoveFileExW(done.kept.c_str(), p.target.c_str(), 0);
      return false;
    }
    done_.push_back(done);
    return true;
  }

  // Everything back as it was: the files put go, the files kept aside come
  // back, the folders made go.
  void Undo() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      SetFileAttributesW(it->target.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(it->target.c_str());
      if (!it->kept.empty()) MoveFileExW(it->kept.c_str(), it->target.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
    ui::RemoveFolderTree(aside_);
  }

  // The new files stay; the old ones kept aside go.
  void Keep() { ui::RemoveFolderTree(aside_); }

 private:
  struct Done {
    std::wstring target;
    std::wstring kept;  // where the file it replaced waits; empty for a new file
  };

  // The place aside for a file of the program's folder: the same path below
  // the folder aside.
  std::wstring AsidePath(const std::wstring& target) const {
    return aside_ + L"\\" + (target.compare(0, folder_.size(), folder_) == 0 ? target.substr(folder_.size()) : ui::FileNameOf(target));
  }

  std::wstring folder_;
  std::wstring aside_;
  std::vector<Done> done_;
  std::vector<std::wstring> made_folders_;
};

InstallOutcome Place(const std::vector<Placing>& plan, const std::wstring& program_folder) {
  Placement placement(program_folder);
  InstallOutcome outcome;
  for (const Placing& p : plan) {
    if (!placement.Put(p, &outcome.reason)) {
      placement.Undo();
      outcome.file = p.target;
      return outcome;
    }
  }
  placement.Keep();
  outcome.installed = true;
  return outcome;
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
  if (job.package_kind == L".exe") return Place({{temp.package(), job.program_path}}, program_folder);
  const int unpacked = UnpackZip(temp.package(), temp.folder());
  if (unpacked != kZipDone) {
    InstallOutcome outcome;
    outcome.reason = "更新包无法解开（结果 " + std::to_string(unpacked) + "）";
    return outcome;
  }
  DeleteFileW(temp.package().c_str());
  std::vector<Placing> plan;
  PlanPlacings(temp.folder(), program_folder, true, &plan);
  InstallOutcome outcome = Place(plan, program_folder);
  DeleteFolder(temp.folder());
  return outcome;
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
