// The window tree page's model: which windows the tree lists and in what
// order, what an item's text says about its window and how it is read back,
// the kind table and the search. The tree control only shows the entries
// (window_tree_view.h).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace spy {

// The four fields of an item text.
struct TreeItemFields {
  std::string handle;  // decimal, signed 32-bit
  std::string class_name;
  std::string title;
  std::string control_id;  // GetDlgCtrlID, decimal
};

// "handle|class|title|id": the fields joined by "|" as they are.
std::string JoinTreeItemText(const TreeItemFields& fields);
// The first four fields of the text split at every "|" (empty fields count):
// a title holding "|" shifts the fields after it. False when the text has
// fewer than four fields.
bool SplitTreeItemText(std::string_view text, TreeItemFields* fields);

// The kind of control a class name stands for ("Button" is "按钮"): whole
// names compared with letter case ignored; any other class is "未知".
std::string WindowKind(std::string_view class_name);

// Whether part occurs in text, ASCII letters matching either case. Both are
// GBK: a match starts on a character, and the bytes of a double-byte
// character match only themselves.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// One listed window: its depth (the root 1, its children 2, ...) and item text.
struct TreeEntry {
  int depth = 1;
  std::string text;
};

// The item text of a window as the tree shows it.
std::string WindowItemText(HWND hwnd);

// The windows below root (root included) in tree order, each before its
// children, children in Z order. Root's children are listed visible or not;
// deeper, a window that is not visible is left out with everything below
// it. Nothing for a null root; a root that is no window gives its one entry.
// It only asks the system about the windows, so a worker may run it;
// windows may come and go meanwhile.
std::vector<TreeEntry> ListWindowTree(HWND root);

}  // namespace spy
