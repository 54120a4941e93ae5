// The window tree's model and view: how an item reads, the kind table, the
// search, which windows are listed with their fields, and the tree control
// showing them with each item holding its entry, in this process.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "spy/window_tree.h"
#include "spy/window_tree_view.h"
#include "ui/form.h"

namespace {

TEST(TreeItemText, TheFieldsJoinedByBarsAsTheyAre) {
  EXPECT_EQ(spy::TreeItemText({"1312", "Button", "OK", "1"}), "1312|Button|OK|1");
  EXPECT_EQ(spy::TreeItemText({"5", "Static", "", "0"}), "5|Static||0");
  EXPECT_EQ(spy::TreeItemText({"77", "CPAGECONTROL", "左|右", "106"}), "77|CPAGECONTROL|左|右|106");
  EXPECT_EQ(spy::TreeItemText({"-2", "", "", "0"}), "-2|||0");
}

TEST(WindowKind, WholeNamesMatchWithCaseIgnored) {
  const std::pair<const char*, const char*> cases[] = {
      {"Button", "按钮"},
      {"BUTTON", "按钮"},
      {"button", "按钮"},
      {"ButtonLike", "未知"},
      {"Butto", "未知"},
      {"Edit", "编辑框"},
      {"SysTreeView32", "树型框"},
      {"shell embedding", "浏览器"},
      {"CPageControl", "高级选择夹"},
      {"msctls_statusbar32", "状态条"},
      {"MDIClient", "mdi窗口"},
      {"ToolbarWindow32", "工具条"},
      {"SCROLLBAR", "滚动条"},
      {"msctls_progress32", "进度条"},
      {"Static", "未知"},
      {"", "未知"},
      {"按钮", "未知"},
  };
  for (const auto& [cls, kind] : cases) EXPECT_EQ(spy::WindowKind(cls), kind) << cls;
}

TEST(TreeSearch, PartsMatchAnywhereWithAsciiCaseIgnored) {
  struct Case {
    const char* text;
    const char* part;
    bool found;
  } cases[] = {
      {"3412|Button|OK|1", "12", true},
      {"3412|Button|OK|1", "button", true},
      {"3412|Button|OK|1", "K|1", true},
      {"3412|Button|OK|1", "13", false},
      {"10|Static|探测目标|0", "目标", true},
      {"10|Static|探测目标|0", "目标|0", true},
      // Matches start on characters: "啊阿" is B0A1 B0A2 and does not hold
      // "“" (A1B0); "狝" is AA41 and holds no "A" (41) in either case.
      {"1|c|啊阿|0", "“", false},
      {"1|c|啊阿|0", "阿", true},
      {"1|c|狝|0", "A", false},
      {"1|c|狝|0", "a", false},
      {"abc", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(spy::ContainsIgnoringCase(c.text, c.part), c.found) << c.text << " / " << c.part;
}

// A visible top-level window of this process with a known hierarchy:
//   root
//     a (visible)      a1 (visible), a2 (hidden) with a2x (visible)
//     b (hidden)       b1 (visible)
//     c (visible, title with "|")
class WindowTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::Init(); }
  void SetUp() override {
    root = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"根", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    a = Child(root, L"甲", true, 1);
    a1 = Child(a, L"甲一", true, 11);
    a2 = Child(a, L"甲二", false, 12);
    a2x = Child(a2, L"甲二子", true, 121);
    b = Child(root, L"乙", false, 2);
    b1 = Child(b, L"乙一", true, 21);
    c = Child(root, L"左|右", true, 3);
  }
  void TearDown() override { DestroyWindow(root); }
  static HWND Child(HWND parent, const wchar_t* title, bool visible, int id) {
    return CreateWindowExW(0, L"Button", title, WS_CHILD | (visible ? WS_VISIBLE : 0), 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static spy::TreeEntry Entry(HWND w, int depth, const char* cls, const char* title, int id) {
    return {w, depth, {spy::HandleText(w), cls, title, std::to_string(id)}};
  }
  std::vector<spy::TreeEntry> Expected() const {
    return {Entry(root, 1, "Static", "根", 0), Entry(a, 2, "Button", "甲", 1), Entry(a1, 3, "Button", "甲一", 11),
            Entry(b, 2, "Button", "乙", 2), Entry(c, 2, "Button", "左|右", 3)};
  }
  // An item's depth in the control: the root 1, its children 2, ...
  static int Depth(const ui::TreeView& tree, HTREEITEM item) {
    int depth = 0;
    for (; item; item = TreeView_GetParent(tree.hwnd(), item)) ++depth;
    return depth;
  }
  // The control shows the expected entries in tree order, each item the
  // entry of its place, only the root open.
  static void ExpectShown(const spy::WindowTree& model, const ui::TreeView& tree,
                          const std::vector<spy::TreeEntry>& expected) {
    size_t i = 0;
    for (HTREEITEM item = spy::NextTreeItem(tree, nullptr); item; item = spy::NextTreeItem(tree, item), ++i) {
      ASSERT_LT(i, expected.size());
      EXPECT_EQ(tree.item_text(item), spy::TreeItemText(expected[i].fields)) << i;
      EXPECT_EQ(Depth(tree, item), expected[i].depth) << i;
      const spy::TreeEntry* entry = model.EntryOf(item);
      ASSERT_TRUE(entry) << i;
      EXPECT_EQ(entry->hwnd, expected[i].hwnd) << i;
      EXPECT_EQ(model.ItemOf(static_cast<int>(i)), item) << i;
      EXPECT_EQ((TreeView_GetItemState(tree.hwnd(), item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, i == 0)
          << "only the root starts open; item " << i;
    }
    EXPECT_EQ(i, expected.size());
  }
  HWND root, a, a1, a2, a2x, b, b1, c;
};

TEST_F(WindowTreeTest, RootChildrenAreListedHiddenOrNotDeeperOnlyVisibleOnes) {
  const std::vector<spy::TreeEntry> entries = spy::ListWindowTree(root);
  const std::vector<spy::TreeEntry> expected = Expected();
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].hwnd, expected[i].hwnd) << i;
    EXPECT_EQ(entries[i].depth, expected[i].depth) << i;
    EXPECT_EQ(spy::TreeItemText(entries[i].fields), spy::TreeItemText(expected[i].fields)) << i;
  }
  EXPECT_EQ(entries[4].fields.title, "左|右") << "a title holding a bar stays whole";
  EXPECT_EQ(entries[4].fields.control_id, "3");
  EXPECT_EQ(spy::FindTreeEntry(entries, "BUTTON"), 1);
  EXPECT_EQ(spy::FindTreeEntry(entries, "|左|"), 4) << "across the separators";
  EXPECT_EQ(spy::FindTreeEntry(entries, "甲二子"), -1);
}

TEST_F(WindowTreeTest, NoRootListsNothingAndAHandleThatIsNoWindowListsItself) {
  EXPECT_TRUE(spy::ListWindowTree(nullptr).empty());
  HWND gone = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const std::vector<spy::TreeEntry> entries = spy::ListWindowTree(gone);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(spy::TreeItemText(entries[0].fields), spy::HandleText(gone) + "|||0");
}

const ui::FormDef kTreeForm{"窗口_树", "树", 400, 300, false, RGB(255, 255, 255)};
const ui::ControlDef kTreeControls[] = {{ui::Kind::TreeView, "树型框1", "", 0, 0, 380, 260, "", 0, -1}};

TEST_F(WindowTreeTest, TheTreeControlShowsTheEntriesWithTheRootOpen) {
  ui::Form form(kTreeForm, kTreeControls);
  auto& tree = form.get<ui::TreeView>("树型框1");
  spy::WindowTree model(form, tree);
  EXPECT_EQ(model.RefreshNow(root), 5);
  const std::vector<spy::TreeEntry> expected = Expected();
  ExpectShown(model, tree, expected);

  // The search goes in tree order from the root, and finds items by what
  // their entries hold.
  HTREEITEM first = spy::NextTreeItem(tree, nullptr);
  EXPECT_EQ(model.Find(spy::HandleText(root)), first);
  EXPECT_EQ(model.EntryOf(model.Find("BUTTON"))->hwnd, a);
  EXPECT_EQ(model.EntryOf(model.Find("甲一"))->hwnd, a1);
  EXPECT_EQ(model.EntryOf(model.Find("左|右"))->hwnd, c);
  EXPECT_EQ(model.EntryOf(model.Find("左|右"))->fields.title, "左|右");
  EXPECT_EQ(model.Find("甲二子"), nullptr) << "a hidden window's children are not listed";
  EXPECT_EQ(model.EntryOf(nullptr), nullptr);

  // The same tree again, after the user opened an item and chose one: as
  // made anew, no item current and only the root open.
  HTREEITEM second = spy::NextTreeItem(tree, first);
  tree.Expand(second);
  tree.Select(spy::NextTreeItem(tree, second));
  EXPECT_EQ(model.RefreshNow(root), 5);
  EXPECT_EQ(tree.selection(), nullptr);
  ExpectShown(model, tree, expected);

  // Another root replaces the items; a's hidden child is listed now that a
  // is the root, and nothing of the old tree is left below it.
  EXPECT_EQ(model.RefreshNow(a), 3);
  EXPECT_EQ(TreeView_GetCount(tree.hwnd()), 3u);
  EXPECT_EQ(tree.item_text(spy::NextTreeItem(tree, nullptr)), spy::HandleText(a) + "|Button|甲|1");
  EXPECT_EQ(model.EntryOf(spy::NextTreeItem(tree, nullptr))->hwnd, a);
  EXPECT_EQ(model.RefreshNow(nullptr), 0);
  EXPECT_EQ(TreeView_GetCount(tree.hwnd()), 0u);
}

TEST_F(WindowTreeTest, TheWindowsRefreshGoesOnWhileItsWindowWorksAndALaterOneReplacesIt) {
  ui::Form form(kTreeForm, kTreeControls);
  auto& tree = form.get<ui::TreeView>("树型框1");
  std::vector<int> done;
  spy::WindowTree model(form, tree, [&](int count) { done.push_back(count); });
  model.Refresh(root);
  model.Refresh(a);  // as if the user pressed 刷新列表 meanwhile
  const ULONGLONG start = GetTickCount64();
  while (done.empty() && GetTickCount64() - start < 5000) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  ASSERT_EQ(done, std::vector<int>{3}) << "only the later refresh ends, with a's three windows";
  ASSERT_EQ(TreeView_GetCount(tree.hwnd()), 3u) << "the earlier refresh adds nothing";
  EXPECT_EQ(tree.item_text(spy::NextTreeItem(tree, nullptr)), spy::HandleText(a) + "|Button|甲|1");
  EXPECT_EQ(model.EntryOf(spy::NextTreeItem(tree, nullptr))->hwnd, a);
  EXPECT_TRUE(TreeView_GetItemState(tree.hwnd(), spy::NextTreeItem(tree, nullptr), TVIS_EXPANDED) & TVIS_EXPANDED);
}

}  // namespace
