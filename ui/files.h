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
// A file of outside data, read whole when it has at most `limit` bytes:
// its size is looked at first, and nothing is allocated for a larger one.
// `size` is the file's size (what was read, for a file read).
struct BoundedRead {
  enum class Outcome { kRead, kTooLarge, kFailed };
  Outcome outcome = Outcome::kFailed;
  Bytes bytes;
  uint64_t size = 0;
};
BoundedRead ReadFileBytes(const std::wstring& path, uint64_t limit);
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
