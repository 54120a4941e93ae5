#include "spy/window_tree_view.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/text.h"

namespace spy {

namespace {

// Brings the tree's items to the listed entries in place, a step at a time:
// an item already at an entry's place keeps its handle and gets the entry's
// text when it differs, a missing one is added, and what is left over is
// deleted an item at a time. Adding and deleting are what cost in a tree
// control; a refresh of the same top-level window changes few items.
class TreeSync {
 public:
  TreeSync(ui::TreeView& tree, std::vector<TreeEntry> entries)
      : tree_(tree), view_(tree.hwnd()), entries_(std::move(entries)) {}

  // A refreshed tree has no current item, as a new one would not; items
  // added under a closed item cost the control far less than under an open
  // one: the root opens again at the end.
  void Begin() {
    TreeView_SelectItem(view_, nullptr);
    if (HTREEITEM first = TreeView_GetRoot(view_)) TreeView_Expand(view_, first, TVE_COLLAPSE);
  }

  // Places the next entry or deletes an item left over; false once the
  // tree shows the entries (or an item could not be added).
  bool Step() {
    // Deeper levels than the next entry's are complete (all of them after
    // the last entry): what remains of them goes.
    const size_t keep = next_ < entries_.size() ? static_cast<size_t>(entries_[next_].depth) : 0;
    while (placed_.size() > keep) {
      const size_t k = placed_.size();
      HTREEITEM parent = k == 1 ? TVI_ROOT : placed_[k - 2];
      HTREEITEM last = placed_[k - 1];
      if (HTREEITEM extra = last ? TreeView_GetNextSibling(view_, last) : TreeView_GetChild(view_, parent)) {
        TreeView_DeleteItem(view_, extra);
        return true;
      }
      placed_.resize(k - 1);
    }
    if (next_ == entries_.size()) return false;
    return Place(entries_[next_++]);
  }

  void End() {
    if (HTREEITEM first = TreeView_GetRoot(view_)) tree_.Expand(first);
  }

  int count() const { return count_; }

 private:
  bool Place(const TreeEntry& entry) {
    const size_t depth = static_cast<size_t>(entry.depth);
    HTREEITEM parent = depth == 1 ? TVI_ROOT : placed_[depth - 2];
    HTREEITEM& last = placed_[depth - 1];
    HTREEITEM item = last ? TreeView_GetNextSibling(view_, last) : TreeView_GetChild(view_, parent);
    if (item) {
      if (tree_.item_text(item) != entry.text) SetText(item, entry.text);
      // Every item but the root starts collapsed, as in a tree made anew.
      if (depth > 1 && (TreeView_GetItemState(view_, item, TVIS_EXPANDED) & TVIS_EXPANDED))
        TreeView_Expand(view_, item, TVE_COLLAPSE);
    } else {
      item = tree_.AddItem(parent == TVI_ROOT ? nullptr : parent, entry.text);
      if (!item) return false;
    }
    last = item;
    // Its children come next, if it has any: a level of its own, whose
    // leftovers go when the list moves on.
    placed_.resize(depth + 1);
    placed_[depth] = nullptr;
    ++count_;
    return true;
  }

  void SetText(HTREEITEM item, const std::string& text) {
    std::wstring w = ui::Wide(text);
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = w.data();
    SendMessageW(view_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }

  ui::TreeView& tree_;
  HWND view_;
  std::vector<TreeEntry> entries_;
  size_t next_ = 0;
  // [d - 1]: the last item placed at depth d under its parent, null before
  // the first; one level more than placed: the children of the last item.
  std::vector<HTREEITEM> placed_{nullptr};
  int count_ = 0;
};

}  // namespace

int RefreshTreeView(ui::TreeView& tree, HWND root) {
  TreeSync sync(tree, ListWindowTree(root));
  sync.Begin();
  while (sync.Step()) {
  }
  sync.End();
  return sync.count();
}

void WindowTreeRefresh::Start(HWND root) {
  const unsigned mine = ++generation_;
  form_.RunInBackground([root] { return ListWindowTree(root); },
                        [this, mine](std::vector<TreeEntry> entries) {
                          if (mine != generation_) return;
                          auto sync = std::make_shared<TreeSync>(tree_, std::move(entries));
                          sync->Begin();
                          form_.RunInSlices([this, mine, sync] {
                            if (mine != generation_) return false;
                            if (sync->Step()) return true;
                            sync->End();
                            if (done_) done_(sync->count());
                            return false;
                          });
                        });
}

HTREEITEM NextTreeItem(const ui::TreeView& tree, HTREEITEM item) {
  const HWND view = tree.hwnd();
  if (!item) return TreeView_GetRoot(view);
  if (HTREEITEM child = TreeView_GetChild(view, item)) return child;
  for (; item; item = TreeView_GetParent(view, item))
    if (HTREEITEM sibling = TreeView_GetNextSibling(view, item)) return sibling;
  return nullptr;
}

int TreeItemDepth(const ui::TreeView& tree, HTREEITEM item) {
  int depth = 0;
  for (; item; item = TreeView_GetParent(tree.hwnd(), item)) ++depth;
  return depth;
}

HTREEITEM FindTreeItem(const ui::TreeView& tree, std::string_view part) {
  for (HTREEITEM item = NextTreeItem(tree, nullptr); item; item = NextTreeItem(tree, item))
    if (ContainsIgnoringCase(tree.item_text(item), part)) return item;
  return nullptr;
}

}  // namespace spy
