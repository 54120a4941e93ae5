#include "spy/window_tree_view.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/text.h"

namespace {

// Counts refreshes, so that one started from inside another (its handlers
// run between children) makes the earlier one stop.
unsigned g_refreshes = 0;

}  // namespace

namespace {

// Brings the tree's items to the listed entries in place: an item already at
// an entry's place keeps its handle and gets the entry's text when it
// differs, a missing one is added, and what is left over is deleted an item
// at a time. Adding and deleting are what cost in a tree control; a refresh
// of the same top-level window changes few items.
class TreeSync {
 public:
  TreeSync(ui::TreeView& tree, const std::function<bool()>& current, const std::function<void()>& keep_responsive)
      : tree_(tree), view_(tree.hwnd()), current_(current), keep_responsive_(keep_responsive) {}

  // False when a newer refresh took over meanwhile.
  bool Place(const TreeEntry& entry) {
    const size_t depth = static_cast<size_t>(entry.depth);
    // Deeper levels are complete: what remains of them goes.
    for (size_t k = placed_.size(); k > depth; --k)
      if (!Finish(k)) return false;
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
    keep_responsive_();
    return current_();
  }

  // The levels left open, deepest first.
  bool FinishAll() {
    for (size_t k = placed_.size(); k >= 1; --k)
      if (!Finish(k)) return false;
    return true;
  }

  int count() const { return count_; }

 private:
  // Deletes what follows the last item placed at depth k under its parent
  // (every child of the parent when none was placed), then closes the level.
  bool Finish(size_t k) {
    HTREEITEM parent = k == 1 ? TVI_ROOT : placed_[k - 2];
    HTREEITEM last = placed_[k - 1];
    for (;;) {
      HTREEITEM extra = last ? TreeView_GetNextSibling(view_, last) : TreeView_GetChild(view_, parent);
      if (!extra) break;
      TreeView_DeleteItem(view_, extra);
      keep_responsive_();
      if (!current_()) return false;
    }
    placed_.resize(k - 1);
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
  const std::function<bool()>& current_;
  const std::function<void()>& keep_responsive_;
  // [d - 1]: the last item placed at depth d under its parent, null before
  // the first; one level more than placed: the children of the last item.
  std::vector<HTREEITEM> placed_{nullptr};
  int count_ = 0;
};

}  // namespace

int RefreshTreeView(ui::TreeView& tree, HWND root, const std::function<void()>& keep_responsive) {
  const unsigned mine = ++g_refreshes;
  const HWND view = tree.hwnd();
  const std::function<bool()> current = [&] { return g_refreshes == mine && IsWindow(view); };
  // A refreshed tree has no current item, as a new one would not.
  TreeView_SelectItem(view, nullptr);
  std::vector<TreeEntry> entries = ListWindowTree(root, [&] {
    if (current()) keep_responsive();
  });
  if (!current()) return 0;
  // Items added under a closed item cost the control far less than under
  // an open one: the root opens again at the end.
  if (HTREEITEM first = TreeView_GetRoot(view)) TreeView_Expand(view, first, TVE_COLLAPSE);
  TreeSync sync(tree, current, keep_responsive);
  for (const TreeEntry& entry : entries)
    if (!sync.Place(entry)) return sync.count();
  if (!sync.FinishAll()) return sync.count();
  if (HTREEITEM first = TreeView_GetRoot(view)) tree.Expand(first);
  return sync.count();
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
