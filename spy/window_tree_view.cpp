#include "spy/window_tree_view.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <utility>

#include "ui/text.h"

namespace spy {

// Brings the tree's items to the model's entries in place, a step at a
// time: an item already at an entry's place keeps its handle and gets the
// entry's text when it differs, a missing one is added, and what is left
// over is deleted an item at a time. Each item placed holds its entry's
// place. Adding and deleting are what cost in a tree control; a refresh of
// the same top-level window changes few items.
class WindowTree::Sync {
 public:
  explicit Sync(WindowTree& owner) : owner_(owner), tree_(owner.tree_), view_(owner.tree_.hwnd()) {}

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
    const std::vector<TreeEntry>& entries = owner_.entries_;
    // Deeper levels than the next entry's are complete (all of them after
    // the last entry): what remains of them goes.
    const size_t keep = next_ < entries.size() ? static_cast<size_t>(entries[next_].depth) : 0;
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
    if (next_ == entries.size()) return false;
    return Place(next_++);
  }

  void End() {
    if (HTREEITEM first = TreeView_GetRoot(view_)) tree_.Expand(first);
  }

  int count() const { return count_; }

 private:
  bool Place(size_t place) {
    const TreeEntry& entry = owner_.entries_[place];
    const std::string text = TreeItemText(entry.fields);
    const size_t depth = static_cast<size_t>(entry.depth);
    HTREEITEM parent = depth == 1 ? TVI_ROOT : placed_[depth - 2];
    HTREEITEM& last = placed_[depth - 1];
    HTREEITEM item = last ? TreeView_GetNextSibling(view_, last) : TreeView_GetChild(view_, parent);
    if (item) {
      Update(item, place, tree_.item_text(item) != text ? &text : nullptr);
      // Every item but the root starts collapsed, as in a tree made anew.
      if (depth > 1 && (TreeView_GetItemState(view_, item, TVIS_EXPANDED) & TVIS_EXPANDED))
        TreeView_Expand(view_, item, TVE_COLLAPSE);
    } else {
      item = tree_.AddItem(parent == TVI_ROOT ? nullptr : parent, text, static_cast<LPARAM>(place));
      if (!item) return false;
    }
    owner_.items_[place] = item;
    last = item;
    // Its children come next, if it has any: a level of its own, whose
    // leftovers go when the list moves on.
    placed_.resize(depth + 1);
    placed_[depth] = nullptr;
    ++count_;
    return true;
  }

  // The item now shows the entry at `place`, with a new text when one is given.
  void Update(HTREEITEM item, size_t place, const std::string* text) {
    std::wstring w = text ? ui::Wide(*text) : std::wstring();
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | (text ? TVIF_TEXT : 0);
    tv.hItem = item;
    tv.lParam = static_cast<LPARAM>(place);
    tv.pszText = text ? w.data() : nullptr;
    SendMessageW(view_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  }

  WindowTree& owner_;
  ui::TreeView& tree_;
  HWND view_;
  size_t next_ = 0;
  // [d - 1]: the last item placed at depth d under its parent, null before
  // the first; one level more than placed: the children of the last item.
  std::vector<HTREEITEM> placed_{nullptr};
  int count_ = 0;
};

void WindowTree::Refresh(HWND root) {
  const unsigned mine = ++generation_;
  form_.RunInBackground([root] { return ListWindowTree(root); },
                        [this, mine](std::vector<TreeEntry> entries) {
                          if (mine != generation_) return;
                          entries_ = std::move(entries);
                          items_.assign(entries_.size(), nullptr);
                          auto sync = std::make_shared<Sync>(*this);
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

int WindowTree::RefreshNow(HWND root) {
  ++generation_;  // a refresh under way stops
  entries_ = ListWindowTree(root);
  items_.assign(entries_.size(), nullptr);
  Sync sync(*this);
  sync.Begin();
  while (sync.Step()) {
  }
  sync.End();
  return sync.count();
}

const TreeEntry* WindowTree::EntryOf(HTREEITEM item) const {
  if (!item) return nullptr;
  const LPARAM place = tree_.item_data(item);
  if (place < 0 || static_cast<size_t>(place) >= entries_.size() || items_[static_cast<size_t>(place)] != item)
    return nullptr;
  return &entries_[static_cast<size_t>(place)];
}

HTREEITEM WindowTree::ItemOf(int place) const {
  return place >= 0 && static_cast<size_t>(place) < items_.size() ? items_[static_cast<size_t>(place)] : nullptr;
}

HTREEITEM WindowTree::Find(std::string_view part) const { return ItemOf(FindTreeEntry(entries_, part)); }

HTREEITEM NextTreeItem(const ui::TreeView& tree, HTREEITEM item) {
  const HWND view = tree.hwnd();
  if (!item) return TreeView_GetRoot(view);
  if (HTREEITEM child = TreeView_GetChild(view, item)) return child;
  for (; item; item = TreeView_GetParent(view, item))
    if (HTREEITEM sibling = TreeView_GetNextSibling(view, item)) return sibling;
  return nullptr;
}

}  // namespace spy
