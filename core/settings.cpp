#include "core/settings.h"

#include <windows.h>

#include "ui/files.h"

namespace core {

std::string ReadIniText(const std::wstring& path) {
  const ui::Bytes bytes = ui::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string ReadIniValue(const std::wstring& path, std::string_view section, std::string_view key) {
  return IniValue(ReadIniText(path), section, key);
}

bool WriteIniValue(const std::wstring& path, std::string_view section, std::string_view key, std::string_view value) {
  ui::Bytes bytes = ui::ReadFileBytes(path);
  std::string text = IniWithValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  section, key, value);
  return ui::WriteFileBytes(path, ui::Bytes(text.begin(), text.end()));
}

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

std::wstring StartIniPath(const std::wstring& program_directory) { return program_directory + L"\\Start.ini"; }

}  // namespace core
