#include "shell/folders.h"

#include <windows.h>

#include "ui/text.h"

using ui::FolderExists;

int EnsureFolder(std::string path) {
  if (path.empty()) return 255;
  if (path.back() == '\\') path.pop_back();
  if (FolderExists(path)) return 0;

  std::vector<std::string> levels = ui::Split(path, '\\');
  if (levels.empty()) return 255;
  std::string current = levels[0];  // the drive, such as C:
  bool an_existing_level_below_drive = false;
  std::string first_created;
  for (size_t i = 1; i < levels.size(); ++i) {
    current += "\\" + levels[i];
    if (FolderExists(current)) {
      an_existing_level_below_drive = true;
      continue;
    }
    if (!CreateDirectoryW(ui::Wide(current).c_str(), nullptr)) {
      if (an_existing_level_below_drive && !first_created.empty()) ui::RemoveFolderTree(first_created);
      return 255;
    }
    if (first_created.empty()) first_created = current;
  }
  return 1;
}
