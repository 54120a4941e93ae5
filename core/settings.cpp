#include "core/settings.h"

#include <windows.h>

#include "ui/text.h"

std::string ReadIniText(const std::string& path) {
  const ui::Bytes bytes = ui::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string ReadIniValue(const std::string& path, std::string_view section, std::string_view key) {
  return IniValue(ReadIniText(path), section, key);
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
  ui::Bytes bytes = ui::ReadFileBytes(path);
  std::string text = IniWithValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  section, key, value);
  return ui::WriteFileBytes(path, ui::Bytes(text.begin(), text.end()));
}

std::string ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return ui::Gbk(path.substr(0, path.find_last_of(L'\\')));
}

std::string StartIniPath(const std::string& program_directory) { return program_directory + "\\Start.ini"; }
