#include "testsupport/environment.h"

#include <windows.h>

namespace drive {

std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
  return n && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace drive
