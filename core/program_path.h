// The running program's own path, as Windows gives it (UTF-16).
#pragma once

#include <string>

namespace core {

// The directory of the running program, without a trailing backslash.
std::wstring ProgramDirectory();
// The running program's file name, "Korrin.exe" as shipped.
std::wstring ProgramFileName();

}  // namespace core
