// Menus: real Win32 menus built from tables of items.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

struct MenuItem {
  std::string text;  // GBK; empty: separator
  int id = 0;
  std::vector<MenuItem> items;  // non-empty: a submenu
};
HMENU BuildMenu(const std::vector<MenuItem>& items, bool popup);
// Shows a pop-up menu at a screen point and returns the chosen id, 0 when none.
int ShowPopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen);
// Shows a pop-up menu at the mouse position.
int ShowPopupMenuAtMouse(HWND owner, const std::vector<MenuItem>& items);
// Shows a pop-up menu below a control.
int ShowPopupMenuBelow(const Control& anchor, const std::vector<MenuItem>& items);

}  // namespace ui
