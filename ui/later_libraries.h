// Functions of the system libraries a program's first window does without:
// the common controls, the file dialogs and the visual styles. Each library
// a program imports is loaded and started before WinMain runs (the common
// controls register their window classes then), which a start that shows
// Korrin's window, made of the toolkit's own controls only, need not wait
// for. So the toolkit does not link them: it looks these few functions up
// when first used (ui::SystemFunction: once, cached, from the system's own
// library), and the library loads then. comctl32.dll is asked for by name,
// so the program's manifest still gives it version 6.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <uxtheme.h>

#include "ui/system_functions.h"

namespace ui {

namespace later {

inline SystemFunction<decltype(&::InitCommonControlsEx)> InitCommonControlsEx{L"comctl32.dll", "InitCommonControlsEx"};
inline SystemFunction<decltype(&::SetWindowSubclass)> SetWindowSubclass{L"comctl32.dll", "SetWindowSubclass"};
inline SystemFunction<decltype(&::DefSubclassProc)> DefSubclassProc{L"comctl32.dll", "DefSubclassProc"};
inline SystemFunction<decltype(&::RemoveWindowSubclass)> RemoveWindowSubclass{L"comctl32.dll", "RemoveWindowSubclass"};
inline SystemFunction<decltype(&::ImageList_Create)> ImageList_Create{L"comctl32.dll", "ImageList_Create"};
inline SystemFunction<decltype(&::ImageList_Add)> ImageList_Add{L"comctl32.dll", "ImageList_Add"};
inline SystemFunction<decltype(&::ImageList_Destroy)> ImageList_Destroy{L"comctl32.dll", "ImageList_Destroy"};

inline SystemFunction<decltype(&::GetOpenFileNameW)> GetOpenFileNameW{L"comdlg32.dll", "GetOpenFileNameW"};
inline SystemFunction<decltype(&::GetSaveFileNameW)> GetSaveFileNameW{L"comdlg32.dll", "GetSaveFileNameW"};

inline SystemFunction<decltype(&::IsThemeActive)> IsThemeActive{L"uxtheme.dll", "IsThemeActive"};
inline SystemFunction<decltype(&::IsAppThemed)> IsAppThemed{L"uxtheme.dll", "IsAppThemed"};
inline SystemFunction<decltype(&::SetWindowTheme)> SetWindowTheme{L"uxtheme.dll", "SetWindowTheme"};

}  // namespace later

}  // namespace ui
