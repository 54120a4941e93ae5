// The spy's window tree, message sender and code generator pages, driven
// from outside: the picker dragged with the real mouse onto our target
// program, the pages worked through their controls, the results checked on
// the target's side, in the tree control and in Start.ini.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "core/settings.h"
#include "spy/code_generator.h"
#include "testsupport/driver.h"
#include "tests/spy_picking.h"
#include "ui/clipboard.h"
#include "ui/form.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

// The target's controls (tests/spy_target.cpp).
const int kCountButton = 101, kEdit = 102, kCountLabel = 103, kHidden = 104, kHangButton = 105, kBarTitle = 106,
          kButtonLike = 107, kPanel = 108, kPanelButton = 109, kPanelHidden = 110, kHiddenPanel = 111,
          kHiddenPanelChild = 112, kMessageLabel = 113;
// Compared exactly, with the space at the end.
const wchar_t kNoCodeYet[] = L"如果选择 模块方式 请自行声明API ";

// The spy's own functions give GBK strings, while the texts read from the controls are wide;
// expected values pass through here before they are compared.
std::wstring W(const std::string& gbk) { return ui::Wide(gbk); }
using spy_picking::Centre;
using drive::Ask;

// ---- The tree control of another process

HTREEITEM TreeNext(HWND tree, UINT how, HTREEITEM item) {
  // The item handles belong to the other process: they are only handed back to its tree and never
  // dereferenced here. A null item goes with the relations that need none, such as the root or the
  // current item.
  return reinterpret_cast<HTREEITEM>(Ask(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// An item's text, read through memory lent in the tree's process.
std::wstring TreeItemText(HWND tree, HTREEITEM item) {
  // Windows does not carry the structure of TVM_GETITEMW across processes, so both it and the text
  // buffer must lie in the tree's memory. One block holds the TVITEMW followed by 1024 characters.
  // The structure is written in this process's layout, so both processes need the same pointer
  // size. Any failure gives an empty text.
  DWORD pid = 0;
  GetWindowThreadProcessId(tree, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return {};
  const size_t chars = 1024;
  std::wstring text;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + chars * sizeof(wchar_t),
                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    // An address in the other process, just behind the structure; here it is good only for
    // ReadProcessMemory.
    tv.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote) + sizeof(TVITEMW));
    tv.cchTextMax = static_cast<int>(chars);
    std::vector<wchar_t> buffer(chars, L'\0');
    // The order is fixed by &&: the request must be in place before the tree is asked, and the
    // text is fetched only if the tree answered.
    if (WriteProcessMemory(process, remote, &tv, sizeof(tv), nullptr) &&
        Ask(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, tv.pszText, buffer.data(), chars * sizeof(wchar_t), nullptr)) {
      // Ends the string even if the text filled the whole buffer.
      buffer.back() = L'\0';
      text = buffer.data();
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

// One item as read at a certain moment. The handle is good only until the tree is rebuilt; depth
// counts from 1 at the root.
struct TreeRow {
  HTREEITEM item;
  int depth;
  std::wstring text;
};

// Every item in tree order, each before its children.
std::vector<TreeRow> TreeRows(HWND tree) {
  // Walks the tree without recursion: down to the first child if there is one, otherwise to the
  // next sibling, otherwise up until an ancestor has one.
  std::vector<TreeRow> rows;
  HTREEITEM item = TreeNext(tree, TVGN_ROOT, nullptr);
  int depth = 1;
  while (item) {
    rows.push_back({item, depth, TreeItemText(tree, item)});
    if (HTREEITEM child = TreeNext(tree, TVGN_CHILD, item)) {
      item = child;
      ++depth;
      continue;
    }
    // Climbs out of finished branches. From the panel's button at depth 3, which has no next
    // sibling, it goes up to the panel at depth 2 and then on to the hidden panel. Climbing past
    // the root gives null, which ends both loops.
    while (item && !TreeNext(tree, TVGN_NEXT, item)) {
      item = TreeNext(tree, TVGN_PARENT, item);
      --depth;
    }
    if (item) item = TreeNext(tree, TVGN_NEXT, item);
  }
  return rows;
}

bool Expanded(HWND tree, HTREEITEM item) {
  // The answer is masked again so that no other state bit counts as expanded.
  return (Ask(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

class SpyPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartKorrin(); }

  // Also called by tests that start the spy several times: every handle is read anew, so nothing
  // of an earlier run is used. A failed ASSERT returns from here only, not from a test that called
  // it.
  void StartKorrin(const std::string* start_ini = nullptr) {
    ASSERT_TRUE(spy_picking::StartSpy(&program, start_ini));
    // Borrowed from the session and invalid as soon as that is reset.
    korrin = &program.session->program();
    main = program.main;
    spy = program.spy;
    picker = program.picker;
    tree = Box(L"树型框1");
    ASSERT_TRUE(tree);
  }
  void StartTarget() {
    target_main = spy_picking::StartTarget(&target);
    ASSERT_TRUE(target_main);
  }

  HWND Box(const wchar_t* name) const { return drive::Find(spy, name); }
  std::wstring BoxText(const wchar_t* name) const { return drive::Text(Box(name)); }
  void SetBox(const wchar_t* name, const std::wstring& text) const { drive::SetText(Box(name), text); }
  void Press(const wchar_t* name, const wchar_t* caption = L"") const { drive::Click(drive::Find(spy, name, caption)); }
  void ShowPage(const wchar_t* caption) const { Press(L"超级按钮2", caption); }
  // The tree page's bottom row lies below the main window's 340-pixel page
  // box, under its status bar, out of the mouse's reach: clicked by message.
  void PressBottomRow(const wchar_t* name) const { PostMessageW(Box(name), BM_CLICK, 0, 0); }
  // Once Korrin has taken input given after the event under test (see
  // KorrinSession::InputMarkerArrived): then the event has been handled.
  ::testing::AssertionResult KorrinTookTheInput() const { return program.session->InputMarkerArrived(main); }
  HWND Target(int id) const { return GetDlgItem(target_main, id); }
  HWND InPanel(int id) const { return GetDlgItem(Target(kPanel), id); }
  HWND KorrinFocus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
    return info.hwndFocus;
  }

  // Press on the picker, drag to the window's centre, hold there for a second
  // move so the details describe it, and release: the tree is rebuilt.
  void Pick(HWND window) {
    spy_picking::Pick(picker, korrin->Find(L"编辑框_窗口_句柄"), main, Centre(window));
    // Also proves that the drag met the intended window and not another one lying over its centre.
    ASSERT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(window)));
  }

  // The item text the tree shows for a window of the target. Its title is
  // the window text as GetWindowText reads it in another process: an edit
  // box's content is not part of it.
  static std::wstring TitleOf(HWND w) {
    wchar_t title[256] = {};
    GetWindowTextW(w, title, 256);
    return title;
  }
  static std::wstring ItemOf(HWND w) {
    return W(spy::HandleText(w)) + L"|" + drive::ClassOf(w) + L"|" + TitleOf(w) + L"|" + std::to_wstring(GetDlgCtrlID(w));
  }
  // The tree of the target's main window: its children in Z order (creation
  // order), hidden ones too; below them only visible windows.
  std::vector<std::pair<int, HWND>> ExpectedTree() const {
    std::vector<std::pair<int, HWND>> rows{{1, target_main}};
    for (int id : {kCountButton, kEdit, kCountLabel, kHidden, kHangButton, kBarTitle, kButtonLike, kPanel})
      rows.push_back({2, Target(id)});
    rows.push_back({3, InPanel(kPanelButton)});
    rows.push_back({2, Target(kHiddenPanel)});
    rows.push_back({2, Target(kMessageLabel)});
    return rows;
  }
  HTREEITEM ItemFor(HWND w) const {
    for (const TreeRow& row : TreeRows(tree))
      if (row.text == ItemOf(w)) return row.item;
    return nullptr;
  }
  void PickAndWaitForTree(HWND window) {
    Pick(window);
    const size_t count = ExpectedTree().size();
    ASSERT_TRUE(drive::WaitUntil([&] { return static_cast<size_t>(Ask(tree, TVM_GETCOUNT, 0, 0)) == count; }));
  }
  HTREEITEM Current() const { return TreeNext(tree, TVGN_CARET, nullptr); }
  // The tree tells its parent of the new item before the message returns,
  // and the page fills its boxes then.
  void SelectItem(HTREEITEM item) const { Ask(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }
  std::string StartIniValue() const { return core::ReadIniValue(program.session->dir().path() + L"\\Start.ini", "窗口探测", "类型"); }

  spy_picking::SpyProgram program;
  drive::Program* korrin = nullptr;  // of the program's session
  std::unique_ptr<drive::Program> target;
  HWND main = nullptr, spy = nullptr, picker = nullptr, tree = nullptr, target_main = nullptr;
};

// ---- Window tree

TEST_F(SpyPagesTest, APickListsTheTopLevelWindowsTreeRootChildrenHiddenOrNotDeeperOnlyVisibleOnes) {
  StartTarget();
  PickAndWaitForTree(Target(kCountButton));
  const std::vector<TreeRow> rows = TreeRows(tree);
  const auto expected = ExpectedTree();
  // Fatal, because the loop below indexes both lists by the same number.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].depth, expected[i].first) << i;
    EXPECT_EQ(rows[i].text, ItemOf(expected[i].second)) << i;
  }
  // Spelled out instead of built by ItemOf, so that the format itself is checked once against a
  // fixed text.
  EXPECT_EQ(rows[6].text, W(spy::HandleText(Target(kBarTitle))) + L"|CPAGECONTROL|左|右|106");
  EXPECT_EQ(rows[4].text, W(spy::HandleText(Target(kHidden))) + L"|Button|藏起来的|104") << "a hidden child of the root";
  for (HWND left_out : {InPanel(kPanelHidden), GetDlgItem(Target(kHiddenPanel), kHiddenPanelChild)})
    EXPECT_EQ(ItemFor(left_out), nullptr) << ui::Gbk(drive::Text(left_out));
  EXPECT_TRUE(Expanded(tree, rows[0].item)) << "the root stays open";
  // Row 8 is the panel, which has a child and so could be open.
  EXPECT_FALSE(Expanded(tree, rows[8].item)) << "other items start closed";

  // 刷新列表 lists the window the top-level box names now.
  SetBox(L"编辑框_窗口_顶级句柄", W(spy::HandleText(Target(kPanel))));
  ShowPage(L"窗口树");
  PressBottomRow(L"超级按钮4");
  // The panel, its button and its hidden button. As a child of the former root's child the hidden
  // one was left out; now that the panel is the root, it is listed.
  ASSERT_TRUE(drive::WaitUntil([&] { return Ask(tree, TVM_GETCOUNT, 0, 0) == 3; }));
  const std::vector<TreeRow> panel_rows = TreeRows(tree);
  EXPECT_EQ(panel_rows[0].text, ItemOf(Target(kPanel)));
  EXPECT_EQ(panel_rows[1].text, ItemOf(InPanel(kPanelButton)));
  EXPECT_EQ(panel_rows[2].text, ItemOf(InPanel(kPanelHidden))) << "the new root's hidden child";
}

TEST_F(SpyPagesTest, TheCurrentItemFillsTheBoxesBesideTheTree) {
  StartTarget();
  PickAndWaitForTree(Target(kCountButton));
  ShowPage(L"窗口树");
  struct Case {
    HWND window;
    const wchar_t *level, *id, *kind, *title, *class_name;
  } cases[] = {
      {target_main, L"1", L"0", L"未知", L"探测目标", L"KorrinSpyTarget"},
      {Target(kCountButton), L"2", L"101", L"按钮", L"点我", L"Button"},
      {Target(kEdit), L"2", L"102", L"编辑框", nullptr, L"Edit"},
      // A title holding a bar stays whole; the kind comes from the class,
      // whose capitals do not matter.
      {Target(kBarTitle), L"2", L"106", L"高级选择夹", L"左|右", L"CPAGECONTROL"},
      {Target(kButtonLike), L"2", L"107", L"未知", L"像按钮", L"ButtonLike"},
      {InPanel(kPanelButton), L"3", L"109", L"按钮", L"里面的按钮", L"Button"},
  };
  // The null title of the edit box stands for "whatever TitleOf reads", since its content is not
  // its title.
  for (const Case& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.class_name));
    SelectItem(ItemFor(c.window));
    EXPECT_EQ(BoxText(L"编辑框_树形_句柄"), W(spy::HandleText(c.window)));
    EXPECT_EQ(BoxText(L"编辑框_树形_级别"), c.level);
    EXPECT_EQ(BoxText(L"编辑框_树形_控件id"), c.id);
    EXPECT_EQ(BoxText(L"编辑框_树形_类型"), c.kind);
    EXPECT_EQ(BoxText(L"编辑框_树形_标题"), c.title ? c.title : TitleOf(c.window));
    EXPECT_EQ(BoxText(L"编辑框_树形_类名"), c.class_name);
    // The two boxes hold the mouse position relative to the window's outer corner and to its
    // client area. Items are selected by message, so the mouse stays where the pick left it and
    // the test sees the position the spy used. With the mouse at (500, 400) and the corner at
    // (480, 390) the first box reads "X=20Y=10".
    POINT cursor{};
    GetCursorPos(&cursor);
    const RECT r = drive::ScreenRect(c.window);
    POINT origin{0, 0};
    ClientToScreen(c.window, &origin);
    EXPECT_EQ(BoxText(L"编辑框_树形_xy"),
              L"X=" + std::to_wstring(cursor.x - r.left) + L"Y=" + std::to_wstring(cursor.y - r.top));
    EXPECT_EQ(BoxText(L"编辑框_树形_wh"),
              L"W=" + std::to_wstring(cursor.x - origin.x) + L"H=" + std::to_wstring(cursor.y - origin.y));
  }
  SelectItem(ItemFor(InPanel(kPanelButton)));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"spy-tree.png")));
}

TEST_F(SpyPagesTest, FindSelectsTheFirstItemHoldingTheTextOrSaysThereIsNone) {
  StartTarget();
  PickAndWaitForTree(Target(kCountButton));
  ShowPage(L"窗口树");
  const std::vector<TreeRow> rows = TreeRows(tree);
  const std::wstring button_handle = W(spy::HandleText(InPanel(kPanelButton)));
  // The last three digits of a handle may turn up in other rows as well, so the expected window is
  // worked out below as the first row in tree order that holds them.
  const std::wstring part = button_handle.substr(button_handle.size() - 3);
  HWND first_with_part = nullptr;
  for (const auto& [depth, w] : ExpectedTree())
    if (!first_with_part && ItemOf(w).find(part) != std::wstring::npos) first_with_part = w;
  ASSERT_TRUE(first_with_part);
  struct Case {
    std::wstring search;
    HWND found;
  } cases[] = {
      {part, first_with_part},                    // part of a handle
      {L"里面的按钮", InPanel(kPanelButton)},     // a title
      {L"里面的按钮", InPanel(kPanelButton)},     // the current item again: the boxes are refilled
      {L"cpagecontrol", Target(kBarTitle)},       // a class, case ignored
      {W(spy::HandleText(target_main)), target_main},  // the root's own handle: item 0
      {L"|像按钮|", Target(kButtonLike)},         // across the separators
  };
  // Every search starts from the item the case before it left selected. Finding the main window
  // after items further down shows that the search is not limited to what follows the current
  // item.
  for (const Case& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.search));
    // The handle box doubles as the search field: the text typed here is replaced by the handle of
    // the item found.
    SetBox(L"编辑框_树形_句柄", c.search);
    Press(L"超级按钮_标记4");
    EXPECT_TRUE(drive::WaitUntil([&] { return Current() == ItemFor(c.found); }, 2000));
    EXPECT_EQ(BoxText(L"编辑框_树形_句柄"), W(spy::HandleText(c.found))) << "the boxes show the item found";
    EXPECT_EQ(KorrinFocus(), tree);
  }

  // Kept to show that a failed search does not move the selection; the tree is not rebuilt in
  // between, so the handle can be compared.
  const HTREEITEM before = Current();
  SetBox(L"编辑框_树形_句柄", L"没有这种窗口");
  Press(L"超级按钮_标记4");
  HWND box = drive::WaitMessageBox(*korrin);
  ASSERT_TRUE(box);
  EXPECT_EQ(drive::MessageBoxText(box), L"很可惜莫有搜索到!");
  EXPECT_EQ(drive::Text(box), L"信息：");
  EXPECT_TRUE(drive::MessageBoxHasIcon(box)) << "an information message";
  // The message must be answered before the focus is looked at, as it returns to the search box
  // only after that.
  drive::AnswerMessageBox(box);
  EXPECT_TRUE(drive::WaitUntil([&] { return KorrinFocus() == Box(L"编辑框_树形_句柄"); }, 2000));
  EXPECT_EQ(Current(), before);
  EXPECT_EQ(BoxText(L"编辑框_树形_句柄"), L"没有这种窗口");
}

TEST_F(SpyPagesTest, MarkBlinksTheWindowInTheHandleBoxTwiceAndLeavesNoFrame) {
  StartTarget();
  PickAndWaitForTree(Target(kCountButton));
  ShowPage(L"窗口树");
  HWND marked = InPanel(kPanelButton);
  SetBox(L"编辑框_树形_句柄", W(spy::HandleText(marked)));
  const RECT r = drive::ScreenRect(marked);
  HDC screen = GetDC(nullptr);
  // One pixel in from the corner lies in the frame. The colour is taken before the first press,
  // while no frame is drawn.
  const COLORREF normal = GetPixel(screen, r.left + 1, r.top + 1);
  // Four toggles 300 ms apart: shown, hidden, shown, hidden. A mark pressed
  // while one blinks is not started, so a second press after the first has
  // ended shows that nothing of the first was left: it blinks the same.
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    // Holds changes, not samples: a colour is added only when it differs from the last one.
    // Starting from one false, four toggles make five entries, however often the pixel is read
    // between them.
    std::vector<bool> phases{false};
    PressBottomRow(L"超级按钮3");
    EXPECT_TRUE(drive::WaitUntil([&] {
      const bool inverted = GetPixel(screen, r.left + 1, r.top + 1) == (normal ^ 0xFFFFFF);
      if (phases.back() != inverted) phases.push_back(inverted);
      return phases.size() >= 5;
    })) << phases.size() - 1 << " toggles seen";
    // Ending on false means that the pixel has its first colour again.
    EXPECT_EQ(phases, (std::vector<bool>{false, true, false, true, false}));
  }
  ReleaseDC(nullptr, screen);
}

// ---- Message sender

TEST_F(SpyPagesTest, CommonMessagesFillInNumberAndParameters) {
  ShowPage(L"消息操作");
  // A number that no list entry writes, so any change to the box would show.
  SetBox(L"编辑框_句柄_消息_句柄", L"4242");
  // In the order of the names below: WM_SETTEXT, WM_CLOSE, then WM_SYSCOMMAND three times, with
  // the first parameter telling restore, maximize and minimize apart.
  const struct {
    const wchar_t *message, *first, *second;
  } rows[] = {{L"12", L"0", L"Tavel科技"},
              {L"16", L"0", L"0"},
              {L"274", L"61728", L"0"},
              {L"274", L"61488", L"0"},
              {L"274", L"61472", L"0"}};
  HWND list = Box(L"组合框_句柄_消息_消息");
  const wchar_t* names[] = {L"置控件内容", L"关闭窗口", L"还原窗口", L"窗口最大化", L"窗口最小化"};
  ASSERT_EQ(Ask(list, CB_GETCOUNT, 0, 0), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(drive::ComboItem(list, i), names[i]);
    drive::SelectComboItem(list, i);
    EXPECT_EQ(BoxText(L"编辑框_句柄_消息_消息值"), rows[i].message) << i;
    EXPECT_EQ(BoxText(L"编辑框_句柄_消息_参1"), rows[i].first) << i;
    EXPECT_EQ(BoxText(L"编辑框_句柄_消息_参2"), rows[i].second) << i;
  }
  EXPECT_EQ(BoxText(L"编辑框_句柄_消息_句柄"), L"4242") << "the handle box is left alone";
  HWND mode = Box(L"组合框_句柄_消息_发送方式");
  EXPECT_EQ(drive::ComboItem(mode, 0), L"SendMessage");
  EXPECT_EQ(drive::ComboItem(mode, 1), L"PostMessage");
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"spy-messages.png")));
}

TEST_F(SpyPagesTest, SentSecondParametersAreTextsAndPostedOnesNumbers) {
  StartTarget();
  ShowPage(L"消息操作");
  HWND mode = Box(L"组合框_句柄_消息_发送方式");
  HWND label = Target(kMessageLabel);
  auto send = [&](int mode_item, HWND to, const std::wstring& m, const std::wstring& w, const std::wstring& l) {
    if (mode_item >= 0) drive::SelectComboItem(mode, mode_item);
    SetBox(L"编辑框_句柄_消息_句柄", W(spy::HandleText(to)));
    SetBox(L"编辑框_句柄_消息_消息值", m);
    SetBox(L"编辑框_句柄_消息_参1", w);
    SetBox(L"编辑框_句柄_消息_参2", l);
    Press(L"超级按钮_句柄_消息_发送");
  };
  // With no mode chosen the message is posted.
  ASSERT_EQ(drive::ComboSelection(mode), -1);
  send(-1, target_main, L"1029", L"7", L"12345");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(label) == L"消息=1029,7,12345"; }));
  send(1, target_main, L"1030", L"0", L"-5");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(label) == L"消息=1030,0,-5"; }));
  // Sent, a number typed as the second parameter arrives as the address of its text.
  send(0, target_main, L"1031", L"3", L"777");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(label).rfind(L"消息=1031,3,", 0) == 0; }));
  EXPECT_NE(drive::Text(label), L"消息=1031,3,777");

  // 置控件内容 sent sets the text; posted, Windows refuses it and nothing happens.
  HWND edit = Target(kEdit);
  SetBox(L"编辑框_句柄_消息_句柄", W(spy::HandleText(edit)));
  drive::SelectComboItem(Box(L"组合框_句柄_消息_消息"), 0);
  drive::SelectComboItem(mode, 1);
  Press(L"超级按钮_句柄_消息_发送");
  ASSERT_TRUE(KorrinTookTheInput());  // a send would have been made before it
  EXPECT_EQ(drive::Text(edit), L"编辑框的内容");
  drive::SelectComboItem(mode, 0);
  Press(L"超级按钮_句柄_消息_发送");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(edit) == L"Tavel科技"; }));
}

TEST_F(SpyPagesTest, CloseWindowClosesThePickedWindow) {
  StartTarget();
  Pick(target_main);
  ShowPage(L"消息操作");
  EXPECT_EQ(BoxText(L"编辑框_句柄_消息_句柄"), W(spy::HandleText(target_main))) << "the picker fills the handle box";
  drive::SelectComboItem(Box(L"组合框_句柄_消息_发送方式"), 0);
  drive::SelectComboItem(Box(L"组合框_句柄_消息_消息"), 1);
  Press(L"超级按钮_句柄_消息_发送");
  EXPECT_TRUE(target->WaitExit(5000));
  // Only the number is compared; the window it named is gone by now.
  EXPECT_EQ(BoxText(L"编辑框_句柄_消息_句柄"), W(spy::HandleText(target_main)));
}

// ---- Code generator

TEST_F(SpyPagesTest, GeneratedCodeWalksFromTheTopLevelWindowToThePickedControl) {
  StartTarget();
  ShowPage(L"代码生成");
  HWND code = Box(L"编辑框_代码生成");
  HWND languages = Box(L"组合框_句柄_生成代码_标识");
  EXPECT_EQ(drive::ComboItem(languages, 0), L"易语言");
  EXPECT_EQ(drive::ComboItem(languages, 1), L"visual basic");
  EXPECT_EQ(drive::ComboItem(languages, 2), L"C++");
  EXPECT_EQ(drive::ComboItem(languages, 3), L"C#");
  EXPECT_EQ(drive::ComboItem(languages, 4), L"Python");
  EXPECT_EQ(drive::ComboSelection(languages), 0) << "the staged Start.ini names no number";
  EXPECT_EQ(Ask(Box(L"单选框_句柄_生成_普通2"), BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(L"超级按钮_窗口_代码生成", L"生成代码");
  ASSERT_TRUE(KorrinTookTheInput());
  EXPECT_EQ(drive::Text(code), kNoCodeYet) << "nothing picked yet";

  HWND control = InPanel(kPanelButton);
  Pick(control);
  ShowPage(L"代码生成");
  const std::vector<spy::CodeLevel> levels = {{"KorrinSpyTarget", "探测目标", GetDlgCtrlID(target_main)},
                                         {"KorrinSpyPanel", "面板", kPanel},
                                         {"Button", "里面的按钮", kPanelButton}};
  // Module way, normal: the way selected at start.
  Press(L"超级按钮_窗口_代码生成", L"生成代码");
  EXPECT_EQ(drive::Text(code), W(spy::GenerateFinderCode(spy::kEasyLanguage, levels, {false, false})));
  Press(L"单选框_句柄_生成_特殊1");
  Press(L"超级按钮_窗口_代码生成", L"生成代码");
  EXPECT_EQ(drive::Text(code), W(spy::GenerateFinderCode(spy::kEasyLanguage, levels, {true, true})));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"spy-code.png")));

  drive::SelectComboItem(languages, 1);
  EXPECT_EQ(StartIniValue(), "1") << "the language is stored at once";
  const std::pair<const wchar_t*, spy::CodeSwitches> ways[] = {{L"单选框_句柄_生成_普通1", {true, false}},
                                                          {L"单选框_句柄_生成_特色2", {false, true}},
                                                          {L"单选框_句柄_生成_普通2", {false, false}}};
  for (const auto& [radio, switches] : ways) {
    Press(radio);
    Press(L"超级按钮_窗口_代码生成", L"生成代码");
    EXPECT_EQ(drive::Text(code), W(spy::GenerateFinderCode(spy::kVisualBasic, levels, switches))) << ui::Gbk(radio);
  }

  ui::SetClipboardText(nullptr, "别的");
  Press(L"超级按钮_窗口_代码生成", L"复制代码");
  HWND box = drive::WaitMessageBox(*korrin);
  ASSERT_TRUE(box);
  EXPECT_EQ(drive::MessageBoxText(box), L"已经复制到剪辑板");
  EXPECT_EQ(drive::Text(box), L"信息：");
  EXPECT_FALSE(drive::MessageBoxHasIcon(box));
  drive::AnswerMessageBox(box);
  EXPECT_EQ(ui::ClipboardText(), spy::GenerateFinderCode(spy::kVisualBasic, levels, {false, false}));

  // C++, C# and Python, each stored as its item number.
  for (int language : {spy::kCpp, spy::kCSharp, spy::kPython}) {
    drive::SelectComboItem(languages, language);
    EXPECT_EQ(StartIniValue(), std::to_string(language));
    Press(L"超级按钮_窗口_代码生成", L"生成代码");
    EXPECT_EQ(drive::Text(code), W(spy::GenerateFinderCode(language, levels, {false, false}))) << language;
  }
}

// Start.ini as staged with the language line replaced.
std::string StartIniWith(const std::string& language_line) {
  // Works on the raw bytes from the first "类型=" to the end of that line, wherever it stands, and
  // keeps the line break. An empty language_line therefore leaves a blank line and no key at all.
  // A file without the key comes back unchanged.
  const ui::Bytes staged = ui::ReadFileBytes(drive::StageDir() + L"\\Start.ini");
  std::string ini(staged.begin(), staged.end());
  const size_t at = ini.find("类型=");
  if (at == std::string::npos) return ini;
  const size_t end = ini.find_first_of("\r\n", at);
  return ini.substr(0, at) + language_line + (end == std::string::npos ? "" : ini.substr(end));
}

// Shares the helpers but not the start: the empty SetUp lets the test start the spy itself, once
// for each Start.ini.
class SpyLanguageTest : public SpyPagesTest {
 protected:
  void SetUp() override {}
};

TEST_F(SpyLanguageTest, TheLanguageComesBackFromStartIni) {
  const struct {
    std::string line;
    int selection;
  } cases[] = {{"类型=1", 1}, {"类型=0", 0}, {"", 0}, {"类型=5", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string ini = StartIniWith(c.line);
    StartKorrin(&ini);
    EXPECT_EQ(drive::ComboSelection(Box(L"组合框_句柄_生成代码_标识")), c.selection);
    if (c.selection < 0) {
      // No language: generating leaves the box empty.
      for (const wchar_t* name : {L"编辑框_窗口类名", L"编辑框_窗口_父句柄", L"编辑框_窗口_顶级句柄"})
        SetBox(name, L"1");
      ShowPage(L"代码生成");
      Press(L"超级按钮_窗口_代码生成", L"生成代码");
      EXPECT_TRUE(drive::WaitUntil([&] { return BoxText(L"编辑框_代码生成").empty(); }))
          << ui::Gbk(BoxText(L"编辑框_代码生成"));
    }
    program.session.reset();
  }
}

}  // namespace
