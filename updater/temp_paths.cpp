// The one part of the update job that asks the system: where the user's
// temporary folder is. Everything else in update_job.cpp is plain text work
// that every build shares.
#include <windows.h>

#include "ui/text.h"
#include "updater/update_job.h"

namespace update {

std::string TempFolderRoot() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::string root = n && n <= MAX_PATH ? ui::Gbk(std::wstring_view(buffer, n)) : std::string();
  if (root.empty() || root.back() != '\\') root += '\\';
  return root;
}

}  // namespace update
