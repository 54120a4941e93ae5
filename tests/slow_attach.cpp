// A library whose start-up holds the process's loader a while, as a slow
// DllMain of a real program's library does: it sleeps for the milliseconds
// KORRIN_SLOW_ATTACH_MS says (2000 when unset), after setting the event
// "Local\KorrinSlowAttach.<process id>" when a test made one, so that the
// test knows the loader is held now.
#include <windows.h>

#include <cwchar>
#include <string>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  const std::wstring name = L"Local\\KorrinSlowAttach." + std::to_wstring(GetCurrentProcessId());
  if (HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
    SetEvent(started);
    CloseHandle(started);
  }
  wchar_t value[16] = {};
  const DWORD n = GetEnvironmentVariableW(L"KORRIN_SLOW_ATTACH_MS", value, 16);
  Sleep(n > 0 && n < 16 ? static_cast<DWORD>(wcstoul(value, nullptr, 10)) : 2000);
  return TRUE;
}
