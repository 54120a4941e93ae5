// Files and folders. Paths are UTF-16, as Windows gives them: a folder
// named with characters outside GBK (Jörg, 한글) works like any other.
// Whole-file reads and writes, and the few folder operations the programs
// share.
#pragma once

#include <cstdint>
#include <string>

#include "ui/gbk.h"

namespace ui {

// Whole file content, empty when the file cannot be read.
Bytes ReadFileBytes(const std::wstring& path);
// Whole file content, when the file holds at most `limit` bytes: a larger
// file is not read at all (its size is looked at first), so that what a
// user opens is bounded before anything is allocated for it.
enum class FileRead { kRead, kCannotRead, kTooLarge };
FileRead ReadFileBytes(const std::wstring& path, uint64_t limit, Bytes* out);
// Creates or replaces the file; false when it cannot be written whole.
bool WriteFileBytes(const std::wstring& path, const Bytes& bytes);
bool FileExists(const std::wstring& path);
// Whether the path names an existing folder.
bool FolderExists(const std::wstring& path);
// Removes a folder with everything in it.
bool RemoveFolderTree(const std::wstring& path);
// The text after the last backslash, and the text up to and including it.
std::wstring FileNameOf(const std::wstring& path);
std::wstring FolderOf(const std::wstring& path);
// The file name's extension after its last dot, A to Z lowered; empty when
// it has none ("C:\\a.b\\c" has none).
std::wstring LowerExtension(const std::wstring& path);

}  // namespace ui
