#include "ui/dialogs.h"

#include <commdlg.h>

#include <cwchar>

#include "ui/later_libraries.h"
#include "ui/text.h"

namespace ui {

int ShowMessage(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
  return ShowMessage(owner, std::wstring_view(Wide(text)), caption, flags);
}

int ShowMessage(HWND owner, std::wstring_view text, std::string_view caption, UINT flags) {
  return MessageBoxW(owner, std::wstring(text).c_str(),
                     Wide(caption.empty() ? std::string_view("信息：") : caption).c_str(), flags);
}

namespace {

// "a|b|c|d" as the dialogs take it: pieces separated and ended by zeros.
std::wstring DialogFilter(std::string_view filter) {
  std::wstring w = Wide(filter);
  for (auto& ch : w)
    if (ch == L'|') ch = L'\0';
  // The first zero ends the last piece and the second ends the list: "A|*.a" becomes A, 0, *.a, 0,
  // 0.
  w.push_back(L'\0');
  w.push_back(L'\0');
  return w;
}

std::wstring AskFile(HWND owner, std::string_view filter, std::string_view default_extension,
                     std::string_view initial_name, bool save, int* chosen_filter) {
  const std::wstring filters = DialogFilter(filter);
  std::wstring extension = Wide(default_extension);
  if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
  std::wstring path = Wide(initial_name);
  path.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  auto ask = (save ? later::GetSaveFileNameW : later::GetOpenFileNameW).get();
  const BOOL chosen = ask ? ask(&dialog) : FALSE;
  if (!chosen) return {};
  if (chosen_filter) *chosen_filter = static_cast<int>(dialog.nFilterIndex);
  path.resize(wcslen(path.c_str()));
  return path;
}

}  // namespace

std::wstring AskOpenFile(HWND owner, std::string_view filter) { return AskFile(owner, filter, {}, {}, false, nullptr); }

std::wstring AskSaveFile(HWND owner, std::string_view filter, std::string_view default_extension,
                         std::string_view initial_name, int* chosen_filter) {
  return AskFile(owner, filter, default_extension, initial_name, true, chosen_filter);
}

}  // namespace ui
