// The window tree shown in a tree control: the control's items in tree
// order are the listed windows, item 0 the root; their texts are the only
// record of the windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <utility>

#include "spy/window_tree.h"
#include "ui/form.h"

namespace spy {

// Lists the windows below root (ListWindowTree) in the tree, the root
// expanded, every other item collapsed, no item current: the same tree as
// one made anew, reached by changing only the items that differ. All at
// once; returns the number of items listed.
int RefreshTreeView(ui::TreeView& tree, HWND root);

// The same for a tree on a window, without holding the window: the windows
// are listed on a worker, then the tree is brought to them a slice at a
// time (ui::Form::RunInSlices). A refresh started meanwhile supersedes the
// one under way, which then stops. on_done(count) follows each refresh that
// was not superseded.
class WindowTreeRefresh {
 public:
  WindowTreeRefresh(ui::Form& form, ui::TreeView& tree, std::function<void(int)> on_done = {})
      : form_(form), tree_(tree), done_(std::move(on_done)) {}
  void Start(HWND root);

 private:
  ui::Form& form_;
  ui::TreeView& tree_;
  std::function<void(int)> done_;
  unsigned generation_ = 0;
};

// The item after this one in tree order (each item before its children),
// null after the last; null gives item 0.
HTREEITEM NextTreeItem(const ui::TreeView& tree, HTREEITEM item);
// Depth of an item: the root 1, its children 2, ...
int TreeItemDepth(const ui::TreeView& tree, HTREEITEM item);
// The first item in tree order whose text contains part (ContainsIgnoringCase); null when none.
HTREEITEM FindTreeItem(const ui::TreeView& tree, std::string_view part);

}  // namespace spy
