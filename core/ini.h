// INI text: settings files of GBK text read and written by section and key.
// A missing section or key reads as the empty text. Plain C++ without the
// platform, so every build shares it.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Value of key in section of the INI text (GBK). Section and key names match
// with ASCII letters in either case; spaces around names and values and one
// pair of surrounding quotes are dropped, as Windows does.
std::string IniValue(std::string_view ini_text, std::string_view section, std::string_view key);
// The INI text with key in section set to value; the section is appended
// when missing. Line ends are CR LF.
std::string IniWithValue(std::string_view ini_text, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace core
