#include "core/start_program.h"

namespace core {

StartedProgram StartProgram(const std::wstring& application, std::wstring command_line, ShowAs show) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (show == ShowAs::kNormal) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
  }
  PROCESS_INFORMATION started{};
  StartedProgram program;
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &started))
    return program;
  program.process.reset(started.hProcess);
  program.thread.reset(started.hThread);
  program.process_id = started.dwProcessId;
  return program;
}

}  // namespace core
