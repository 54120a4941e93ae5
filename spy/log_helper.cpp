// MsgLogHelper32.exe / MsgLogHelper64.exe: puts the message log's library of
// its own architecture into a process of that architecture, for a Korrin of
// the other one (core/library_helper.h).
#include <windows.h>

#include "core/library_helper.h"
#include "spy/message_log_wire.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return static_cast<int>(core::RunLibraryHelper(spy::kOwnLogLibrary));
}
