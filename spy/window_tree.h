// The window tree page's model: which windows the tree lists and in what
// order, each with the fields its item shows, how an item reads, the kind
// table and the search. The tree control only shows the entries, each item
// holding its entry's place in the list (window_tree_view.h).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace spy {

// The four fields an item shows of its window.
struct TreeItemFields {
  std::string handle;  // decimal, signed 32-bit
  std::string class_name;
  std::string title;
  std::string control_id;  // GetDlgCtrlID, decimal
};

// How an item reads: "handle|class|title|id", the fields joined by "|" as
// they are. The one place an item's text is made; nothing reads it back.
std::string TreeItemText(const TreeItemFields& fields);

// The kind of control a class name stands for ("Button" is "按钮"): whole
// names compared with letter case ignored; any other class is "未知".
std::string WindowKind(std::string_view class_name);

// Whether part occurs in text, ASCII letters matching either case. Both are
// GBK: a match starts on a character, and the bytes of a double-byte
// character match only themselves.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// One listed window: the window, its depth (the root 1, its children 2,
// ...) and the fields its item shows, as they were when it was listed.
struct TreeEntry {
  HWND hwnd = nullptr;
  int depth = 1;
  TreeItemFields fields;
};

// The windows below root (root included) in tree order, each before its
// children, children in Z order. Root's children are listed visible or not;
// deeper, a window that is not visible is left out with everything below
// it. Nothing for a null root; a root that is no window gives its one entry.
// It only asks the system about the windows, so a worker may run it;
// windows may come and go meanwhile.
std::vector<TreeEntry> ListWindowTree(HWND root);

// The place of the first entry in tree order whose item text holds part
// (ContainsIgnoringCase); -1 when none does.
int FindTreeEntry(const std::vector<TreeEntry>& entries, std::string_view part);

}  // namespace spy
