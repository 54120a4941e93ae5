#include "core/program_path.h"

#include <windows.h>

namespace core {

namespace {

// The running program's full path; split here, in UTF-16, where a
// backslash is always a separator.
std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::wstring ProgramDirectory() {
  const std::wstring path = ModulePath();
  return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring ProgramFileName() {
  const std::wstring path = ModulePath();
  return path.substr(path.find_last_of(L'\\') + 1);
}

}  // namespace core
