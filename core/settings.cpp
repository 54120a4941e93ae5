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

std::wstring StartIniPath(const std::wstring& program_directory) { return program_directory + L"\\Start.ini"; }

}  // namespace core
