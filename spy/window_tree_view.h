// The window tree shown in a tree control: the listed entries are the
// model (window_tree.h); the control's items, in tree order, show them, and
// each item holds its entry's place in the list. What an item stands for is
// read from the model, never from its text.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "spy/window_tree.h"
#include "ui/form.h"

namespace spy {

class WindowTree {
 public:
  // on_done(count) follows each refresh that was not superseded.
  WindowTree(ui::Form& form, ui::TreeView& tree, std::function<void(int)> on_done = {})
      : form_(form), tree_(tree), done_(std::move(on_done)) {}

  // Lists the windows below root (ListWindowTree) in the tree, the root
  // expanded, every other item collapsed, no item current: the same tree
  // as one made anew, reached by changing only the items that differ. The
  // windows are listed on a worker, then the tree is brought to them a
  // slice at a time (ui::Form::RunInSlices), so the window is never held.
  // A refresh started meanwhile supersedes the one under way, which then
  // stops.
  void Refresh(HWND root);
  // The same, all at once; the number of items listed.
  int RefreshNow(HWND root);

  const std::vector<TreeEntry>& entries() const { return entries_; }
  // The entry an item shows; null for none (or an item a refresh under
  // way has not reached yet).
  const TreeEntry* EntryOf(HTREEITEM item) const;
  // The item that shows the entry at that place; null for none.
  HTREEITEM ItemOf(int place) const;
  // The item of the first entry whose item text holds part; null for none.
  HTREEITEM Find(std::string_view part) const;

 private:
  class Sync;

  ui::Form& form_;
  ui::TreeView& tree_;
  std::function<void(int)> done_;
  unsigned generation_ = 0;
  std::vector<TreeEntry> entries_;
  std::vector<HTREEITEM> items_;  // the item of each entry, once placed
};

// The item after this one in tree order (each item before its children),
// null after the last; null gives item 0.
HTREEITEM NextTreeItem(const ui::TreeView& tree, HTREEITEM item);

}  // namespace spy
