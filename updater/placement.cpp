#include "updater/placement.h"

#include <windows.h>

#include "core/folders.h"
#include "ui/files.h"
#include "ui/text.h"

namespace updater {

namespace {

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

}  // namespace

Placement::Placement(const std::wstring& program_folder) : folder_(program_folder) {
  if (folder_.empty() || folder_.back() != L'\\') folder_ += L'\\';
  // A folder no earlier, interrupted update left behind.
  const std::wstring base = folder_ + L".update-old";
  aside_ = base;
  for (int n = 2; GetFileAttributesW(aside_.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
    aside_ = base + L"-" + std::to_wstring(n);
}

bool Placement::Put(const Placing& p, std::string* reason) {
  const std::wstring folder = ui::FolderOf(p.target);
  for (const std::wstring& level : core::FolderLevels(folder)) {
    if (ui::FolderExists(level)) continue;
    if (!CreateDirectoryW(level.c_str(), nullptr)) {
      *reason = "无法建立文件夹（" + LastErrorText() + "）";
      return false;
    }
    made_folders_.push_back(level);
  }
  Done done{p.target, {}, false};
  if (GetFileAttributesW(p.target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    done.kept = AsidePath(p.target);
    if (!core::CreateFolderTree(ui::FolderOf(done.kept)) || !MoveFileExW(p.target.c_str(), done.kept.c_str(), 0)) {
      *reason = "无法替换（" + LastErrorText() + "）";
      return false;
    }
  }
  done.written = CopyFileW(p.source.c_str(), p.target.c_str(), TRUE) != FALSE;
  if (!done.written) *reason = "无法写入（" + LastErrorText() + "）";
  // Also a file moved aside for a copy that failed is noted: Undo puts it back.
  if (done.written || !done.kept.empty()) done_.push_back(done);
  return done.written;
}

bool Placement::Undo() {
  bool all_back = true;
  for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
    // Only a file of the package is taken away: where a copy failed,
    // whatever lies at the place is not ours, and the old file does not
    // replace it.
    if (it->written) {
      SetFileAttributesW(it->target.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(it->target.c_str());
    }
    if (!it->kept.empty() &&
        !MoveFileExW(it->kept.c_str(), it->target.c_str(), it->written ? MOVEFILE_REPLACE_EXISTING : 0))
      all_back = false;
  }
  for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
  // What could not be put back waits where it is, for the user.
  if (all_back) ui::RemoveFolderTree(aside_);
  return all_back;
}

void Placement::Keep() { ui::RemoveFolderTree(aside_); }

std::wstring Placement::AsidePath(const std::wstring& target) const {
  return aside_ + L"\\" +
         (target.compare(0, folder_.size(), folder_) == 0 ? target.substr(folder_.size()) : ui::FileNameOf(target));
}

InstallOutcome PlaceAll(Placement* placement, const std::vector<Placing>& plan) {
  InstallOutcome outcome;
  for (const Placing& p : plan) {
    if (!placement->Put(p, &outcome.reason)) {
      if (!placement->Undo()) outcome.old_files_folder = placement->aside_folder();
      outcome.file = p.target;
      return outcome;
    }
  }
  placement->Keep();
  outcome.installed = true;
  return outcome;
}

}  // namespace updater
