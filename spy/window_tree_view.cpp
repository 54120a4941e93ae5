#include "spy/window_tree_view.h"

#include <commctrl.h>

#include <vector>

namespace {

// Counts refreshes, so that one started from inside another (its handlers
// run between children) makes the earlier one stop.
unsigned g_refreshes = 0;

}  // namespace

int RefreshTreeView(ui::TreeView& tree, HWND root, const std::function<void()>& keep_responsive) {
  const unsigned mine = ++g_refreshes;
  const HWND view = tree.hwnd();
  auto current = [&] { return g_refreshes == mine && IsWindow(view); };
  tree.Clear();
  std::vector<TreeEntry> entries = ListWindowTree(root, [&] {
    if (current()) keep_responsive();
  });
  int count = 0;
  std::vector<HTREEITEM> path;  // path[d - 1]: the last item added at depth d
  for (const TreeEntry& entry : entries) {
    if (!current()) break;
    path.resize(static_cast<size_t>(entry.depth - 1));
    HTREEITEM item = tree.AddItem(path.empty() ? nullptr : path.back(), entry.text);
    if (!item) break;
    path.push_back(item);
    ++count;
    // Keep the root open: an item opens only once it has children, so at
    // the first child.
    if (count == 2) tree.Expand(path.front());
    keep_responsive();
  }
  return count;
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
