#include "core/folders.h"

#include <windows.h>

#include "ui/text.h"

namespace {

bool MakeFolder(const std::string& path) { return CreateDirectoryW(ui::Wide(path).c_str(), nullptr) != FALSE; }

}  // namespace

std::vector<std::string> FolderLevels(const std::string& path) {
  std::string folder = path;
  if (!folder.empty() && folder.back() == '\\' && ui::GbkPrefix(folder, folder.size() - 1).size() == folder.size() - 1)
    folder.pop_back();
  std::vector<std::string> levels;
  for (size_t i = 0; i < folder.size(); i += ui::GbkCharLength(folder, i)) {
    if (folder[i] == '\\' && i > 0 && folder[i - 1] != '\\') levels.push_back(folder.substr(0, i));
  }
  if (!folder.empty()) levels.push_back(folder);
  return levels;
}

int EnsureFolder(const std::string& path) {
  const std::vector<std::string> levels = FolderLevels(path);
  if (levels.empty()) return 255;
  if (ui::FolderExists(levels.back())) return 0;
  bool an_existing_level_below_drive = false;
  std::string first_created;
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

bool CreateFolderTree(const std::string& path) {
  const std::vector<std::string> levels = FolderLevels(path);
  if (levels.empty()) return false;
  for (const std::string& level : levels)
    if (!ui::FolderExists(level)) MakeFolder(level);
  return ui::FolderExists(levels.back());
}
