#include "core/folders.h"

#include <windows.h>

#include "ui/files.h"

namespace core {

namespace {

bool MakeFolder(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

}  // namespace

std::vector<std::wstring> FolderLevels(const std::wstring& path) {
  std::wstring folder = path;
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  std::vector<std::wstring> levels;
  for (size_t i = 1; i < folder.size(); ++i)
    if (folder[i] == L'\\' && folder[i - 1] != L'\\') levels.push_back(folder.substr(0, i));
  if (!folder.empty()) levels.push_back(folder);
  return levels;
}

int EnsureFolder(const std::wstring& path) {
  const std::vector<std::wstring> levels = FolderLevels(path);
  if (levels.empty()) return 255;
  if (ui::FolderExists(levels.back())) return 0;
  bool an_existing_level_below_drive = false;
  std::wstring first_created;
  for (size_t i = 1; i < levels.size(); ++i) {  // levels[0] is the drive, such as C:
    if (ui::FolderExists(levels[i])) {
      an_existing_level_below_drive = true;
      continue;
    }
    if (!MakeFolder(levels[i])) {
      if (an_existing_level_below_drive && !first_created.empty()) ui::RemoveFolderTree(first_created);
      return 255;
    }
    if (first_created.empty()) first_created = levels[i];
  }
  return 1;
}

bool CreateFolderTree(const std::wstring& path) {
  const std::vector<std::wstring> levels = FolderLevels(path);
  if (levels.empty()) return false;
  for (const std::wstring& level : levels)
    if (!ui::FolderExists(level)) MakeFolder(level);
  return ui::FolderExists(levels.back());
}

}  // namespace core
