// Controls of other processes, found by name (the "ControlName" window
// property every control of ours carries) and read and set with messages:
// texts, lists, combo boxes, tabs and status bars, the change notifications
// raised as the user's choice raises them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace drive {

// The name a control carries, empty when it has none.
std::wstring NameOf(HWND hwnd);
// Controls below root (root included) of that name; the caption narrows it.
std::vector<HWND> FindAll(HWND root, const std::wstring& name, const std::wstring& caption = L"");
HWND Find(HWND root, const std::wstring& name, const std::wstring& caption = L"");

std::wstring Text(HWND hwnd);
// Sets the text as typing would leave it (edit boxes report the change).
void SetText(HWND hwnd, const std::wstring& text);
std::wstring ClassOf(HWND hwnd);
// A GBK text of ours as a window shows it.
std::wstring ToWide(const std::string& gbk);

// A message sent to a window of another process, waiting at most that long
// (a hung window is given up on at once); its result, 0 when none came.
LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms = 5000);

// Selections of other processes' lists, raising the change notifications.
void SelectComboItem(HWND combo, int index);
int ComboSelection(HWND combo);
std::wstring ComboItem(HWND combo, int index);
void SelectListItem(HWND list, int index);  // list box or list view
int ListCount(HWND list);
// The items of a list box of another process, in order.
std::vector<std::wstring> ListBoxItems(HWND list);
std::wstring ListViewCell(HWND list, int row, int column);
// A list view row's rectangle in the list's client coordinates.
RECT ListViewRowRect(HWND list, int row);
void SelectTab(HWND tab, int index);
// Appends an item to another process's combo box.
void AddComboItem(HWND combo, const std::wstring& text);
int TabCount(HWND tab);
// A tab's header in the tab control's client coordinates.
RECT TabRect(HWND tab, int index);

// The text of a part of another process's status bar.
std::wstring StatusBarText(HWND bar, int part);

}  // namespace drive
