// The update command line: how Korrin hands the updater its seven fields
// and how the updater reads them back. The fields are joined with "<#>" and
// every space written "<?>", so the whole travels as arguments of a command
// line. Texts are UTF-16, as a command line is: a program path with any
// character in it (Jörg, 한글) arrives whole. Plain C++ without the
// platform, so it can be fuzzed natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

constexpr wchar_t kFieldSeparator[] = L"<#>";
constexpr wchar_t kSpaceMark[] = L"<?>";

// The fields joined, spaces marked: the text after the updater's path.
std::wstring EncodeUpdateFields(const std::vector<std::wstring>& fields);

// The arguments after the program name: a double-quoted run is one argument
// without its quotes, otherwise an argument is a run of characters that are
// neither control characters, spaces nor double quotes.
std::vector<std::wstring> SplitArguments(std::wstring_view command_line);

// The arguments joined, every "<?>" turned into a space, split at "<#>"
// (empty pieces count: "a<#>" is two fields).
std::vector<std::wstring> DecodeUpdateFields(const std::vector<std::wstring>& arguments);

}  // namespace core
