// The three programs and the control gallery, started and driven from outside.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "testsupport/driver.h"
#include "testsupport/keyboard.h"
#include "testsupport/korrin.h"
#include "ui/text.h"

namespace {

// Starts real executables in their own processes and drives them through their windows, so what is
// checked is what a user or another program could see. The first three tests need a program
// directory and only look at start, windows and exit. The gallery tests share a fixture that
// starts the gallery and waits for its result label; most then act on one control and read that
// label to learn how the gallery responded.
TEST(Programs, KorrinStartsFromAFreshProgramDirectory) {
  drive::KorrinSession korrin;
  ASSERT_TRUE(korrin.Start());
  HWND main = korrin.main();
  EXPECT_EQ(drive::Text(main), L"Korrin");
  EXPECT_TRUE(korrin.program().WaitControl(L"标签_状态条"));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"korrin.png")));
  korrin.End();
  EXPECT_FALSE(korrin.program().Running());
}

TEST(Programs, SievoShowsItsWindowClass) {
  drive::ProgramDir dir;
  auto sievo = drive::Program::Start(dir.path(), L"tool\\sievo.exe");
  ASSERT_TRUE(sievo);
  EXPECT_TRUE(sievo->WaitWindow(L"mzqrsievo"));
}

TEST(Programs, UpdateWithoutItsCommandLineEndsSilently) {
  drive::ProgramDir dir;
  auto update = drive::Program::Start(dir.path(), L"update.exe");
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->WaitExit(10000));
  EXPECT_TRUE(update->Windows().empty() || !IsWindowVisible(update->Windows().front()));
}

// Starts a separate gallery process for each test, so text, selection or tab changes don't carry
// over. The asserts in SetUp are fatal: when the window or the result label doesn't appear, the
// test body is not run, and the bodies can use both handles unchecked.
class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gallery = drive::Program::Start(drive::TestDir(), L"ui_gallery.exe");
    ASSERT_TRUE(gallery);
    window = gallery->WaitWindow();
    ASSERT_TRUE(window);
    result = gallery->WaitControl(L"标签_结果");
    ASSERT_TRUE(result);
    drive::FocusWindow(window);
  }
  std::unique_ptr<drive::Program> gallery;
  HWND window = nullptr;
  HWND result = nullptr;
};

TEST_F(GalleryTest, BarCopiesAreFoundByNameAndCaptionAndClickedWithRealInput) {
  auto copies = drive::FindAll(window, L"超级按钮2");
  EXPECT_EQ(copies.size(), 5u) << "the template and four copies";
  HWND tree = drive::Find(window, L"超级按钮2", L"窗口树");
  ASSERT_TRUE(tree);
  RECT r = drive::RectInParent(tree);
  // The tree button sits in the third slot: 8 pixels of margin plus two steps of 80 give 168,
  // which agrees with the number 3 in the label text below.
  EXPECT_EQ(r.left, 8 + 2 * 80);
  drive::Click(tree);
  // Real input passes through the system's queue and is handled by the other process in its own
  // time, so the label is polled instead of read once.
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == L"按钮3：窗口树"; }));
}

TEST_F(GalleryTest, TextsListsAndCheckPicturesAreDrivenFromOutside) {
  HWND edit = gallery->Find(L"编辑框_窗口_句柄");
  drive::SetText(edit, L"123456");
  EXPECT_EQ(drive::Text(result), L"句柄：123456");

  HWND combo = gallery->Find(L"组合框_语言");
  drive::SelectComboItem(combo, 1);
  EXPECT_EQ(drive::ComboSelection(combo), 1);
  EXPECT_EQ(drive::Text(result), L"语言：visual basic");

  drive::Click(gallery->Find(L"图形按钮_选择框"));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == L"选择框：开"; }));

  HWND list = gallery->Find(L"超级列表框_记录");
  EXPECT_EQ(drive::ListCount(list), 2);
  EXPECT_EQ(drive::ListViewCell(list, 0, 1), L"发送");

  // Typing reaches the focused edit box.
  HWND name = gallery->Find(L"编辑框_窗口_类名");
  drive::Click(name);
  drive::TypeText(L"Edit窗口");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(name) == L"Edit窗口"; }));
  // One backspace must take away the whole last character, not a byte of it.
  drive::PressKey(VK_BACK);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(name) == L"Edit窗"; }));

  EXPECT_TRUE(drive::Screenshot(window, drive::ShotPath(L"gallery.png")));
}

TEST_F(GalleryTest, TabPagesSwitchAndTheCloseButtonEndsTheProgram) {
  HWND tab = gallery->Find(L"选择夹1");
  HWND page2 = gallery->Find(L"编辑框_消息");
  EXPECT_FALSE(IsWindowVisible(page2));
  drive::SelectTab(tab, 1);
  EXPECT_TRUE(IsWindowVisible(page2));
  EXPECT_FALSE(IsWindowVisible(gallery->Find(L"编辑框_窗口_句柄")));
  EXPECT_TRUE(drive::Screenshot(window, drive::ShotPath(L"gallery-page2.png")));

  drive::Click(gallery->Find(L"图形按钮_关闭"));
  EXPECT_TRUE(gallery->WaitExit(5000));
}

// The gallery's dialog (FormKeys::kDialog), opened over it with its button:
// the keys a dialog takes, with real key input.
class DialogKeysTest : public GalleryTest {
 protected:
  // Opens the dialog; true once it shows with the focus in its name box.
  bool Open() {
    drive::Click(gallery->Find(L"按钮_对话框"));
    HWND name = gallery->WaitControl(L"编辑框_名称");
    if (!name) return false;
    dialog = GetAncestor(name, GA_ROOT);
    return drive::WaitUntil([&] { return drive::FocusedControlName(dialog) == L"编辑框_名称"; });
  }
  HWND Control(const wchar_t* name) const { return drive::Find(dialog, name); }
  bool Closed() const { return drive::WaitUntil([&] { return !IsWindow(dialog); }); }
  // A key pressed in the gallery after the dialog went reaches the gallery:
  // whatever the closing key left behind was handled before it.
  bool GalleryTakesKeysAgain() {
    HWND box = gallery->Find(L"编辑框_窗口_类名");
    drive::SetText(box, L"");
    drive::FocusWindow(box);
    drive::TypeText(L"再");
    return drive::WaitUntil([&] { return drive::Text(box) == L"再"; });
  }
  std::wstring Result() const { return drive::Text(result); }
  HWND dialog = nullptr;
};

TEST_F(DialogKeysTest, EscAndAltF4CloseItFromEveryKindOfControl) {
  const struct {
    const wchar_t* control;  // has the focus when the key comes
    WORD key;
    std::initializer_list<WORD> modifiers;
  } cases[] = {
      {L"编辑框_名称", VK_ESCAPE, {}}, {L"组合框_种类", VK_ESCAPE, {}}, {L"超级列表框_项", VK_ESCAPE, {}},
      {L"编辑框_备注", VK_ESCAPE, {}}, {L"按钮_另一个", VK_ESCAPE, {}}, {L"超级列表框_项", VK_F4, {VK_MENU}},
      {L"编辑框_备注", VK_F4, {VK_MENU}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.control) + (c.key == VK_ESCAPE ? " Esc" : " Alt+F4"));
    ASSERT_TRUE(Open());
    drive::FocusWindow(Control(c.control));
    drive::PressKey(c.key, c.modifiers);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Result(), L"对话框：关闭") << "closed, and no button of it pressed";
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(GalleryTakesKeysAgain());
  }
}

TEST_F(DialogKeysTest, EscWithTheDropDownOpenClosesTheDropDownFirst) {
  ASSERT_TRUE(Open());
  HWND combo = Control(L"组合框_种类");
  drive::Click(combo);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::Ask(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
  drive::PressKey(VK_ESCAPE);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Ask(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }));
  EXPECT_TRUE(IsWindow(dialog));
  drive::PressKey(VK_ESCAPE);
  EXPECT_TRUE(Closed());
}

TEST_F(DialogKeysTest, TabGoesThroughTheControlsInTableOrder) {
  ASSERT_TRUE(Open());
  // The label takes no focus.
  EXPECT_EQ(drive::TabThrough(dialog, 4),
            (std::vector<std::wstring>{L"组合框_种类", L"超级列表框_项", L"按钮_确定", L"按钮_另一个"}));
  drive::PressKey(VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::FocusedControlName(dialog) == L"按钮_确定"; }))
      << "Shift+Tab goes back";
  // On to the multi-line box, last in the table.
  EXPECT_EQ(drive::TabThrough(dialog, 2), (std::vector<std::wstring>{L"按钮_另一个", L"编辑框_备注"}));
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  const struct {
    const wchar_t* control;
    const wchar_t* result;
  } cases[] = {{L"编辑框_名称", L"对话框：确定"}, {L"超级列表框_项", L"对话框：确定"},
               {L"按钮_另一个", L"对话框：另一个"}, {L"按钮_确定", L"对话框：确定"}};
  ASSERT_TRUE(Open());
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.control));
    drive::SetText(result, L"");
    drive::FocusWindow(Control(c.control));
    drive::PressKey(VK_RETURN);
    EXPECT_TRUE(drive::WaitUntil([&] { return Result() == c.result; })) << ui::Gbk(Result());
  }
  // A multi-line box takes Enter as a new line.
  drive::SetText(result, L"");
  HWND notes = Control(L"编辑框_备注");
  drive::FocusWindow(notes);
  drive::TypeText(L"一");
  drive::PressKey(VK_RETURN);
  drive::TypeText(L"二");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(notes) == L"一\r\n二"; })) << ui::Gbk(drive::Text(notes));
  EXPECT_EQ(Result(), L"");
  EXPECT_TRUE(IsWindow(dialog));
}

}  // namespace
