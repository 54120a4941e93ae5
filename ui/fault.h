// Faults of the program: a misspelt control name, a table row with a flag
// its kind ignores, an exception escaping a handler. Each ends the program
// at once, in every build, saying what went wrong.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// The exit code of a program ended by a fault.
constexpr UINT kFaultExitCode = 3;

// Says what went wrong on the standard error and to a debugger (GBK text)
// and ends the program with kFaultExitCode.
[[noreturn]] void EndWithFault(const std::string& message);

}  // namespace ui
