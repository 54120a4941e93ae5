#include "ui/files.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "ui/handle.h"

namespace ui {

Bytes ReadFileBytes(const std::wstring& path) {
  BoundedRead read = ReadFileBytes(path, 0x7FFFFFFF);
  return read.outcome == BoundedRead::Outcome::kRead ? std::move(read.bytes) : Bytes();
}

BoundedRead ReadFileBytes(const std::wstring& path, uint64_t limit) {
  BoundedRead read;
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return read;
  read.size = static_cast<uint64_t>(size.QuadPart);
  if (read.size > limit || read.size > 0x7FFFFFFF) {
    read.outcome = BoundedRead::Outcome::kTooLarge;
    return read;
  }
  try {
    read.bytes.resize(static_cast<size_t>(read.size));
  } catch (const std::bad_alloc&) {
    return read;
  }
  // What the file holds now, at most the size it had (a log being written
  // is read as it stood), in pieces: one read takes at most a DWORD, and
  // large ones fail on some file systems.
  size_t done = 0;
  while (done < read.bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(read.bytes.size() - done, 16u << 20));
    if (!ReadFile(file.get(), read.bytes.data() + done, want, &got, nullptr)) {
      read.bytes.clear();
      return read;
    }
    if (got == 0) break;
    done += got;
  }
  read.bytes.resize(done);
  read.size = done;
  read.outcome = BoundedRead::Outcome::kRead;
  return read;
}

bool WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
  // CREATE_ALWAYS empties an existing file at once, so when the write fails the old content is
  // already gone.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  // For empty content, creating the file is the whole job.
  return bytes.empty() ||
         (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size());
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Goes depth first, since Windows removes only empty folders. Failures inside aren't reported one
// by one: whatever stays behind makes the final RemoveDirectoryW fail, and that gives the result.
bool RemoveFolderTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      // In a do-while, continue jumps to the condition, so the search still advances.
      if (name == L"." || name == L"..") continue;
      std::wstring full = path + L"\\" + name;
      // A junction or folder link isn't entered, so the files in the folder it points to are left
      // alone.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveFolderTree(full);
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &data));
    // Closed before the removal below, because an open search keeps the folder in use.
    FindClose(find);
  }
  return RemoveDirectoryW(path.c_str()) != FALSE;
}

std::wstring FileNameOf(const std::wstring& path) {
  // Splits at backslashes only. "C:\\a\\b.txt" gives "b.txt" here and "C:\\a\\" from FolderOf; a
  // path ending in a backslash gives an empty name.
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring LowerExtension(const std::wstring& path) {
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L'\\');
  // A dot before the last backslash belongs to a folder's name.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  std::wstring extension = path.substr(dot + 1);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return extension;
}

}  // namespace ui
