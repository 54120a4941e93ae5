/*
 * Turns a table of items into a Win32 menu, shows it and returns the id picked. The ways to show
 * one differ only in how they find the screen point; ShowPopupMenu then builds the menu afresh and
 * destroys it once the choice is made.
 */
#include "ui/menus.h"

namespace ui {

HMENU BuildMenu(const std::vector<MenuItem>& items, bool popup) {
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  for (const MenuItem& item : items) {
    if (item.text.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
      // Destroying the outer menu destroys its submenus too, so nested handles need no list.
      AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(BuildMenu(item.items, true)),
                  Wide(item.text).c_str());
    } else {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), Wide(item.text).c_str());
    }
  }
  return menu;
}

int ShowPopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) {
  HMENU menu = BuildMenu(items, true);
  SetForegroundWindow(owner);
  // TPM_RETURNCMD returns the id instead of posting WM_COMMAND; an item with id 0 would look like
  // no choice.
  int chosen = static_cast<int>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                                                 screen.x, screen.y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen;
}

int ShowPopupMenuAtMouse(HWND owner, const std::vector<MenuItem>& items) {
  POINT p{};
  GetCursorPos(&p);
  return ShowPopupMenu(owner, items, p);
}

int ShowPopupMenuBelow(const Control& anchor, const std::vector<MenuItem>& items) {
  RECT r;
  GetWindowRect(anchor.hwnd(), &r);
  return ShowPopupMenu(GetAncestor(anchor.hwnd(), GA_ROOT), items, {r.left, r.bottom});
}

}  // namespace ui
