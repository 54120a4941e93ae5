// The spy window's tab "窗口树": the tree of the picked window's top-level
// window (spy/window_tree_view.h), the boxes that describe the current
// item's window, a search, a mark and a refresh.
#pragma once

#include "spy/details_page.h"
#include "spy/window_tree_view.h"
#include "ui/form.h"

namespace spy {

class WindowTreePage {
 public:
  // The details page marks the window of the handle box and names the
  // window a refresh lists.
  WindowTreePage(ui::Form& form, DetailsPage& details);
  WindowTreePage(const WindowTreePage&) = delete;
  WindowTreePage& operator=(const WindowTreePage&) = delete;

  // Lists the windows below root in the tree.
  void Refresh(HWND root) { tree_.Refresh(root); }

 private:
  void OnItemChanged();
  void Find();
  HWND Owner() const { return GetAncestor(form_.hwnd(), GA_ROOT); }

  ui::Form& form_;
  DetailsPage& details_;
  ui::Edit& handle_;
  ui::SkinButton& find_;
  ui::Edit &depth_, &control_id_, &kind_, &title_, &class_name_, &xy_, &wh_;
  ui::SkinButton& mark_;
  ui::SkinButton& refresh_;
  ui::TreeView& control_;
  WindowTree tree_;
};

}  // namespace spy
