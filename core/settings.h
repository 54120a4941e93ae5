// Settings files on disk and the program's own paths. Paths are UTF-16, as
// Windows gives them; what the files hold is GBK.
#pragma once

#include <string>
#include <string_view>

#include "core/ini.h"
#include "core/program_path.h"

namespace core {

// INI files. ReadIniText is the whole file, for reading several keys with
// IniValue from one read; a missing file reads as the empty text.
std::string ReadIniText(const std::wstring& path);
std::string ReadIniValue(const std::wstring& path, std::string_view section, std::string_view key);
bool WriteIniValue(const std::wstring& path, std::string_view section, std::string_view key, std::string_view value);

// The program's settings file, Start.ini in that directory (or in the one given).
std::wstring StartIniPath(const std::wstring& program_directory = ProgramDirectory());

}  // namespace core
