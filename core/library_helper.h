// The small helper programs that put a library of ours into a process of
// their own architecture, for a Korrin of the other one: a 32-bit process
// cannot start a thread in a 64-bit one, nor the other way round. Each
// helper (MsgLogHelper32/64.exe for the message log, CaptureHelper32/64.exe
// for the capture provider) lies beside Korrin.exe, takes the target's
// process id as its one argument and says in its exit code what came of
// it. The library is always the one beside the helper: the command line
// names a process, never a file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/injection.h"

namespace core {

enum class HelperExit : uint32_t {
  kLoaded = 0,
  kNoAccess = 1,
  kOtherArchitecture = 2,
  kFailed = 3,
  kBadCommand = 4,
  kTimedOut = 5,
};

// The process id of the helper's one argument: decimal digits only, not 0,
// within 32 bits. False for anything else.
bool ParseHelperArgument(const std::wstring& argument, uint32_t* process_id);

// The helper program's whole work: the library of that file name, beside
// the helper, put into the process its command line names.
HelperExit RunLibraryHelper(const wchar_t* library_file);

// Korrin's side: the helper started for the process and waited for (at most
// `timeout_ms`, then ended), its exit code read as what came of it.
// kFailed too when the helper cannot be started. Off the window thread.
InjectResult LoadThroughHelper(DWORD process_id, const std::wstring& helper_path, DWORD timeout_ms = 30000);

}  // namespace core
