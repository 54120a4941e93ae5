// Folder creation, one implementation for every program. Paths are UTF-16,
// as Windows gives them.
#pragma once

#include <string>
#include <vector>

namespace core {

// The folders along a path from the top down, each as a full path: for
// "C:\a\b" that is "C:", "C:\a", "C:\a\b". One closing backslash is ignored.
std::vector<std::wstring> FolderLevels(const std::wstring& path);

// Makes sure a folder exists, creating every missing level. Returns 0 when it
// already existed, 1 when this call made it, 255 on an empty path or a level
// that cannot be created; in that case the first folder this call created is
// removed again with everything in it, when a level below the drive already
// existed.
int EnsureFolder(const std::wstring& path);

// Creates, from the top down, every folder along the path that does not
// exist; false when the folder is not there afterwards.
bool CreateFolderTree(const std::wstring& path);

}  // namespace core
