/*
 * Connects the tree of windows with the boxes beside it. A change of current item is looked up in
 * the tree's listed entries and written into the boxes; the handle box also serves as input, for
 * the search and for the mark button. Refresh lists again from the root owner the details page
 * gives.
 */
#include "spy/window_tree_page.h"

#include <commctrl.h>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "ui/dialogs.h"

namespace spy {

// tree_ is built from form_ and control_, so the class must declare both before it.
WindowTreePage::WindowTreePage(ui::Form& form, DetailsPage& details)
    : form_(form),
      details_(details),
      handle_(form.get<ui::Edit>("编辑框_树形_句柄")),
      find_(form.get<ui::SkinButton>("超级按钮_标记4")),
      depth_(form.get<ui::Edit>("编辑框_树形_级别")),
      control_id_(form.get<ui::Edit>("编辑框_树形_控件id")),
      kind_(form.get<ui::Edit>("编辑框_树形_类型")),
      title_(form.get<ui::Edit>("编辑框_树形_标题")),
      class_name_(form.get<ui::Edit>("编辑框_树形_类名")),
      xy_(form.get<ui::Edit>("编辑框_树形_xy")),
      wh_(form.get<ui::Edit>("编辑框_树形_wh")),
      mark_(form.get<ui::SkinButton>("超级按钮3")),
      refresh_(form.get<ui::SkinButton>("超级按钮4")),
      control_(form.get<ui::TreeView>("树型框1")),
      tree_(form, control_) {
  control_.events.changed = [this](ui::Control&) { OnItemChanged(); };
  find_.events.clicked = [this](ui::Control&) { Find(); };
  mark_.events.clicked = [this](ui::Control&) { details_.Mark(handle_, 300); };
  refresh_.events.clicked = [this](ui::Control&) { Refresh(details_.root_owner()); };
}

// The boxes beside the tree describe the window of the current item.
void WindowTreePage::OnItemChanged() {
  const TreeEntry* entry = tree_.EntryOf(control_.selection());
  // With no current item, or one a running refresh has not reached, the boxes keep their text.
  if (!entry) return;
  const TreeItemFields& f = entry->fields;
  handle_.set_text(f.handle);
  depth_.set_text(core::NumberText(entry->depth));
  title_.set_text(f.title);
  class_name_.set_text(f.class_name);
  control_id_.set_text(f.control_id);
  kind_.set_text(WindowKind(f.class_name));
  // Measured now, not when listed: a cursor at x 500 over a window whose left edge is 420 gives
  // X=80, and left of that edge the number is negative.
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT r{};
  GetWindowRect(entry->hwnd, &r);
  xy_.set_text("X=" + core::NumberText(cursor.x - r.left) + "Y=" + core::NumberText(cursor.y - r.top));
  const POINT in_client = MouseInClient(entry->hwnd, cursor);
  wh_.set_text("W=" + core::NumberText(in_client.x) + "H=" + core::NumberText(in_client.y));
}

void WindowTreePage::Find() {
  const std::string part = handle_.text();
  if (part.empty()) return;
  // Matches anywhere in "handle|class|title|id", so "12" may hit a handle or a title; repeating a
  // search finds the same first item.
  HTREEITEM item = tree_.Find(part);
  if (!item) {
    ui::ShowMessage(Owner(), "很可惜莫有搜索到!", {}, MB_OK | MB_ICONINFORMATION);
    handle_.Focus();
    return;
  }
  // Selecting the current item again raises no change; the boxes are
  // refilled all the same, the search text giving way to the handle.
  if (control_.selection() == item)
    OnItemChanged();
  else
    control_.Select(item);
  TreeView_EnsureVisible(control_.hwnd(), item);
  control_.Focus();
}

}  // namespace spy
