#include "ui/fault.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ui/text.h"

namespace ui {

namespace {

[[noreturn]] void End(const char* message, const wchar_t* wide) noexcept {
  std::fputs(message, stderr);
  std::fflush(stderr);
  OutputDebugStringW(wide);
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  std::abort();
}

}  // namespace

void EndWithFault(const std::string& message) { End((message + "\n").c_str(), Wide(message + "\n").c_str()); }

void EndWithFault(const char* where, const char* what) noexcept {
  char message[1024];
  std::snprintf(message, sizeof(message), "%s failed: %s\n", where, what);
  wchar_t wide[1024];
  if (!MultiByteToWideChar(kGbkCodePage, 0, message, -1, wide, 1024)) wide[0] = 0;
  End(message, wide);
}

}  // namespace ui
