#include "spy/window_tree.h"

#include <map>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "ui/text.h"

namespace spy {

namespace {

struct KindRow {
  const char* class_name;
  const char* kind;
};

const KindRow kKinds[] = {
    {"Button", "按钮"},
    {"Edit", "编辑框"},
    {"SysTreeView32", "树型框"},
    {"Shell Embedding", "浏览器"},
    {"CPageControl", "高级选择夹"},
    {"msctls_statusbar32", "状态条"},
    {"MDIClient", "mdi窗口"},
    {"ToolbarWindow32", "工具条"},
    {"ScrollBar", "滚动条"},
    {"msctls_progress32", "进度条"},
};

// What one listing asks of the system, with each question asked as few
// times as it can be: reading another program's windows costs a trip to
// the system per question.
class Lister {
 public:
  explicit Lister(std::vector<TreeEntry>* entries) : entries_(entries) {}

  // Lists hwnd at depth and what is below it. `visible` is whether hwnd is
  // visible on screen (it and every window above it has WS_VISIBLE);
  // visible_only leaves out the children that are not.
  void Add(HWND hwnd, int depth, bool visible, bool visible_only) {
    entries_->push_back({hwnd, depth, Fields(hwnd)});
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const bool child_visible = visible && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);
      if (!visible_only || child_visible) Add(child, depth + 1, child_visible, true);
    }
  }

 private:
  // The window's fields, the class name looked up once per class.
  TreeItemFields Fields(HWND hwnd) {
    std::string class_name;
    const auto atom = static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM));
    auto known = classes_.find(atom);
    if (atom && known != classes_.end()) {
      class_name = known->second;
    } else {
      class_name = WindowClass(hwnd);
      if (atom) classes_.emplace(atom, class_name);
    }
    return {HandleText(hwnd), class_name, WindowTitle(hwnd), core::NumberText(GetDlgCtrlID(hwnd))};
  }

  std::vector<TreeEntry>* entries_;
  std::map<ATOM, std::string> classes_;
};

}  // namespace

std::string TreeItemText(const TreeItemFields& f) {
  return f.handle + "|" + f.class_name + "|" + f.title + "|" + f.control_id;
}

std::string WindowKind(std::string_view class_name) {
  for (const KindRow& row : kKinds) {
    const std::string_view name = row.class_name;
    if (name.size() == class_name.size() && ui::GbkMatchesAt(class_name, 0, name, true)) return row.kind;
  }
  return "未知";
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return ui::GbkFind(text, part, 0, true) != std::string_view::npos;
}

std::vector<TreeEntry> ListWindowTree(HWND root) {
  std::vector<TreeEntry> entries;
  if (root) Lister(&entries).Add(root, 1, IsWindowVisible(root) != FALSE, false);
  return entries;
}

int FindTreeEntry(const std::vector<TreeEntry>& entries, std::string_view part) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (ContainsIgnoringCase(TreeItemText(entries[i].fields), part)) return static_cast<int>(i);
  return -1;
}

}  // namespace spy
