// The one part of the update job that asks the system: where the user's
// temporary folder is. Everything else in update_job.cpp is plain text work
// that every build shares.
#include <windows.h>

#include "updater/update_job.h"

namespace updater {

std::wstring TempFolderRoot() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring root = n && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
  if (root.empty() || root.back() != L'\\') root += L'\\';
  return root;
}

}  // namespace updater
