// MsgLogHelper32.exe / MsgLogHelper64.exe: puts the message log's library of
// its own architecture into a process of that architecture, for a Korrin of
// the other one (a 32-bit process cannot start a thread in a 64-bit one, nor
// the other way round). Korrin starts it with the target's process id and
// reads the exit code (spy::HelperExit). The library is always the one
// beside the helper: the command line names a process, never a file.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/injection.h"
#include "core/program_path.h"
#include "spy/message_log_wire.h"

namespace {

spy::HelperExit Exit(core::InjectResult result) {
  switch (result) {
    case core::InjectResult::kLoaded:
      return spy::HelperExit::kLoaded;
    case core::InjectResult::kNoAccess:
      return spy::HelperExit::kNoAccess;
    case core::InjectResult::kOtherArchitecture:
      return spy::HelperExit::kOtherArchitecture;
    case core::InjectResult::kTimedOut:
      return spy::HelperExit::kTimedOut;
    case core::InjectResult::kFailed:
      break;
  }
  return spy::HelperExit::kFailed;
}

spy::HelperExit Run() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  uint32_t process_id = 0;
  const bool understood = args && count == 2 && spy::ParseHelperArgument(args[1], &process_id);
  LocalFree(args);
  if (!understood) return spy::HelperExit::kBadCommand;
  const std::wstring directory = core::ProgramDirectory();
  if (directory.empty()) return spy::HelperExit::kFailed;
  return Exit(core::LoadLibraryInto(process_id, directory + L"\\" + spy::kOwnLogLibrary));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return static_cast<int>(Run()); }
