// Settings files: INI files of GBK text read and written by section and key.
// A missing file, section or key reads as the empty text.
#pragma once

#include <string>
#include <string_view>

// Value of key in section of the INI text (GBK). Section and key names match
// with ASCII letters in either case; spaces around names and values and one
// pair of surrounding quotes are dropped, as Windows does.
std::string IniValue(std::string_view ini_text, std::string_view section, std::string_view key);
// The INI text with key in section set to value; the section is appended
// when missing. Line ends are CR LF.
std::string IniWithValue(std::string_view ini_text, std::string_view section, std::string_view key,
                         std::string_view value);

// The same on files; paths are GBK. ReadIniText is the whole file, for
// reading several keys with IniValue from one read.
std::string ReadIniText(const std::string& path);
std::string ReadIniValue(const std::string& path, std::string_view section, std::string_view key);
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// The directory of the running program, without a trailing backslash (GBK).
std::string ProgramDirectory();
// The program's settings file, Start.ini in that directory (or in the one given).
std::string StartIniPath(const std::string& program_directory = ProgramDirectory());
