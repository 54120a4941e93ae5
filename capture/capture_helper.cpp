// CaptureHelper32.exe / CaptureHelper64.exe: puts the capture provider of its
// own architecture (ESPI11_32.dll or ESPI11_64.dll, beside it) into a
// process of that architecture, for a Korrin of the other one
// (core/library_helper.h).
#include <windows.h>

#include "capture/capture_wire.h"
#include "core/library_helper.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return static_cast<int>(core::RunLibraryHelper(capture::kProviderOfThisArchitecture));
}
