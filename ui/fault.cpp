#include "ui/fault.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ui/text.h"

namespace ui {

void EndWithFault(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  std::fflush(stderr);
  OutputDebugStringW(Wide(message + "\n").c_str());
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  std::abort();
}

}  // namespace ui
