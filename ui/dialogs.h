// Message boxes and the common file dialogs, with GBK texts and UTF-16 paths.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ui {

// A message box with GBK texts; the caption defaults to "信息：".
int ShowMessage(HWND owner, std::string_view text, std::string_view caption = {}, UINT flags = MB_OK);
// The same with a text that may hold any character (a path of Windows).
int ShowMessage(HWND owner, std::wstring_view text, std::string_view caption = {}, UINT flags = MB_OK);

// The common file dialogs. The filter is written "description|pattern|..."
// (GBK); the result is the chosen path as the user chose it (UTF-16: any
// character a file name can have), empty when the user cancels.
// `chosen_filter` receives the filter the user chose, from 1.
std::wstring AskOpenFile(HWND owner, std::string_view filter);
std::wstring AskSaveFile(HWND owner, std::string_view filter, std::string_view default_extension,
                         std::string_view initial_name, int* chosen_filter = nullptr);

}  // namespace ui
