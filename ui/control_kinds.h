// The kinds of control a form's table names: what a control of each is
// made as (its window class, styles and object), the flags each honours,
// and the window classes of ours that forms and controls are made of.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/control.h"

namespace ui {

// The window class of forms that ask for no class of their own.
inline constexpr wchar_t kFormClass[] = L"KorrinForm";

// A combo box's window is this much (designed pixels) higher than its
// field: the room of its drop-down list.
inline constexpr int kComboListRoom = 200;

// Registers a window class of ours for top-level windows: the arrow pointer
// and the program's icon.
void RegisterWindowClass(const wchar_t* name, UINT style);
// Registers the forms' class and the classes of the controls that draw
// themselves.
void RegisterControlClasses();

// Ends the program (EndWithFault) when `flags` holds one that a control of
// `kind` ignores, naming the row, its form, the flags and the kind.
void CheckFlags(Kind kind, unsigned flags, std::string_view row, std::string_view form);

// Creates a control of the given kind as a child of parent. Texts are GBK;
// for list kinds `text` holds the items (combo, list box), the columns
// ("name:width", list view) or the tab captions (tab control), separated by
// line feeds.
Control* CreateControl(Kind kind, std::string_view name, HWND parent, int x, int y, int w, int h,
                       std::string_view text, unsigned flags);

}  // namespace ui
