// The window tree shown in a tree control: the control's items in tree
// order are the listed windows, item 0 the root; their texts are the only
// record of the windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "spy/window_tree.h"
#include "ui/form.h"

// Lists the windows below root (ListWindowTree) in the tree, the root
// expanded, every other item collapsed, no item current: the same tree as
// one made anew, reached by changing only the items that differ.
// keep_responsive runs after each child window and each item added, renamed
// or deleted, so the window stays usable on large hierarchies; a refresh
// started meanwhile supersedes this one, which then stops. Returns the
// number of items listed.
int RefreshTreeView(ui::TreeView& tree, HWND root, const std::function<void()>& keep_responsive = ui::KeepResponsive);

// The item after this one in tree order (each item before its children),
// null after the last; null gives item 0.
HTREEITEM NextTreeItem(const ui::TreeView& tree, HTREEITEM item);
// Depth of an item: the root 1, its children 2, ...
int TreeItemDepth(const ui::TreeView& tree, HTREEITEM item);
// The first item in tree order whose text contains part (ContainsIgnoringCase); null when none.
HTREEITEM FindTreeItem(const ui::TreeView& tree, std::string_view part);
