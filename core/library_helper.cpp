#include "core/library_helper.h"

#include <shellapi.h>

#include "core/program_path.h"
#include "core/start_program.h"

namespace core {

namespace {

HelperExit ExitOf(InjectResult result) {
  switch (result) {
    case InjectResult::kLoaded:
      return HelperExit::kLoaded;
    case InjectResult::kNoAccess:
      return HelperExit::kNoAccess;
    case InjectResult::kOtherArchitecture:
      return HelperExit::kOtherArchitecture;
    case InjectResult::kTimedOut:
      return HelperExit::kTimedOut;
    case InjectResult::kFailed:
      break;
  }
  return HelperExit::kFailed;
}

}  // namespace

bool ParseHelperArgument(const std::wstring& argument, uint32_t* process_id) {
  if (argument.empty() || argument.size() > 10) return false;
  uint64_t value = 0;
  for (wchar_t c : argument) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  if (value == 0 || value > 0xFFFFFFFFu) return false;
  *process_id = static_cast<uint32_t>(value);
  return true;
}

HelperExit RunLibraryHelper(const wchar_t* library_file) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  uint32_t process_id = 0;
  const bool understood = args && count == 2 && ParseHelperArgument(args[1], &process_id);
  LocalFree(args);
  if (!understood) return HelperExit::kBadCommand;
  const std::wstring directory = ProgramDirectory();
  if (directory.empty()) return HelperExit::kFailed;
  return ExitOf(LoadLibraryInto(process_id, directory + L"\\" + library_file));
}

InjectResult LoadThroughHelper(DWORD process_id, const std::wstring& helper_path, DWORD timeout_ms) {
  // The command line is built here from the number alone.
  const StartedProgram started = StartProgram(helper_path, L"\"" + helper_path + L"\" " + std::to_wstring(process_id));
  if (!started) return InjectResult::kFailed;
  if (WaitForSingleObject(started.process.get(), timeout_ms) != WAIT_OBJECT_0) {
    TerminateProcess(started.process.get(), static_cast<UINT>(HelperExit::kFailed));
    return InjectResult::kTimedOut;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(started.process.get(), &code)) return InjectResult::kFailed;
  switch (static_cast<HelperExit>(code)) {
    case HelperExit::kLoaded:
      return InjectResult::kLoaded;
    case HelperExit::kNoAccess:
      return InjectResult::kNoAccess;
    case HelperExit::kOtherArchitecture:
      return InjectResult::kOtherArchitecture;
    case HelperExit::kTimedOut:
      return InjectResult::kTimedOut;
    default:
      return InjectResult::kFailed;
  }
}

}  // namespace core
