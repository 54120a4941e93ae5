// Settings files on disk and the program's own paths. Paths are GBK.
#pragma once

#include <string>
#include <string_view>

#include "core/ini.h"

// INI files. ReadIniText is the whole file, for reading several keys with
// IniValue from one read; a missing file reads as the empty text.
std::string ReadIniText(const std::string& path);
std::string ReadIniValue(const std::string& path, std::string_view section, std::string_view key);
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// The directory of the running program, without a trailing backslash (GBK).
std::string ProgramDirectory();
// The running program's file name (GBK), "Korrin.exe" as shipped.
std::string ProgramFileName();
// The program's settings file, Start.ini in that directory (or in the one given).
std::string StartIniPath(const std::string& program_directory = ProgramDirectory());
