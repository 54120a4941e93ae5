// Faults of the program: a misspelt control name, a table row with a flag
// its kind ignores, an exception escaping a handler or any other place the
// system calls our code. Each ends the program
// at once, in every build, saying what went wrong.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace ui {

// The exit code of a program ended by a fault.
constexpr UINT kFaultExitCode = 3;

// Says what went wrong on the standard error and to a debugger (GBK text)
// and ends the program with kFaultExitCode.
[[noreturn]] void EndWithFault(const std::string& message);
// The same, "<where> failed: <what>", put together without allocating, for
// an exception caught where memory may have run out.
[[noreturn]] void EndWithFault(const char* where, const char* what) noexcept;

// Runs `body` where the system calls our code (a window or subclass
// procedure, a COM method, the start of a thread, an enumeration's
// callback). An exception escaping it would unwind through the system's
// code, or end the program through std::terminate with nothing said: it is
// a fault of the program, said with `where` (GBK) and ended, as ControlProc
// does for a control's handlers.
template <typename Body>
auto Guarded(const char* where, Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    EndWithFault(where, e.what());
  } catch (...) {
    EndWithFault(where, "an exception that is not a std::exception");
  }
}

}  // namespace ui
