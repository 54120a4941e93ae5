// The tools page of Korrin, driven from outside: the tab bar, the encoding
// toolbar and the menu "编码".
#include <gtest/gtest.h>

#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "ui/clipboard.h"
#include "ui/form.h"
#include "ui/text.h"

#include <commctrl.h>

namespace {

class ToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Launch(); }
  void Launch() {
    ASSERT_TRUE(session.Start(L"顶部导航3", L"编辑框_欲翻译"));
    korrin = &session.program();
    main = session.main();
    source = korrin->Find(L"编辑框_欲翻译");
    result = korrin->Find(L"编辑框_翻译结果");
    ASSERT_TRUE(source && result);
  }
  HWND Button(const wchar_t* bar, const wchar_t* caption) { return korrin->Find(bar, caption); }
  HWND Toolbar(const wchar_t* caption) { return Button(L"超级按钮_常用_翻译", caption); }

  // Opens a toolbar button's menu ("编码" unless named) and picks the item at
  // `position` (1-based, separators not counted) with the keyboard.
  void ChooseEncoding(int position, const wchar_t* button = L"编码") {
    drive::Click(Toolbar(button));
    // Keys go to the menu only once it is open.
    ASSERT_TRUE(drive::WaitUntil([] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    }));
    Sleep(100);
    for (int i = 0; i < position; ++i) drive::PressKey(VK_DOWN);
    drive::PressKey(VK_RETURN);
  }

  drive::KorrinSession session;
  // Bound to a part of session, so session has to stay declared before it. It lets a test write
  // files before the program starts.
  const drive::ProgramDir& dir = session.dir();
  drive::Program* korrin = nullptr;
  HWND main = nullptr, source = nullptr, result = nullptr;
};

TEST_F(ToolsWindowTest, TheBarsAreBuiltAndTheTabBarSelectsPages) {
  const wchar_t* tabs[] = {L"编码-翻译", L"进制-键码", L"截图", L"图标提取"};
  for (const wchar_t* caption : tabs) EXPECT_TRUE(Button(L"超级按钮_常用工具", caption)) << caption;
  const wchar_t* tools[] = {L"编码", L"翻译语言", L" 交换↑↓", L"粘贴", L"复制", L"清空"};
  for (const wchar_t* caption : tools) EXPECT_TRUE(Toolbar(caption)) << caption;
  EXPECT_TRUE(Button(L"超级按钮_截图", L"开始截图"));
  EXPECT_TRUE(Button(L"超级按钮_图标工具", L"全部保存"));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"tools-page1.png")));

  // "截图" (tag 3) selects page index 2.
  drive::Click(Button(L"超级按钮_常用工具", L"截图"));
  // The spy and capture windows have a 选择夹1 of their own: the tools window's.
  HWND tab = drive::Find(korrin->Find(L"窗口_常用工具"), L"选择夹1");
  EXPECT_TRUE(drive::WaitUntil([&] { return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 2; }));
  EXPECT_TRUE(IsWindowVisible(Button(L"超级按钮_截图", L"开始截图")));
  EXPECT_FALSE(IsWindowVisible(source));
  drive::Click(Button(L"超级按钮_常用工具", L"进制-键码"));
  EXPECT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(korrin->Find(L"超级按钮_进制_按钮_粘贴")) != FALSE; }));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"tools-page2.png")));
}

TEST_F(ToolsWindowTest, MenuItemsConvertTheSourceIntoTheResult) {
  // The texts follow from the bytes. Url加密 escapes letters too: A is 41 and 中 is D6 D0. 你好 in
  // UTF-8 is E4 BD A0 E5 A5 BD, which read as GBK pairs gives 浣犲ソ. "abc" in UTF-16 is 61 00 62 00
  // 63 00, and text ending at the first zero byte is just "a". Position 3 needs a server and has
  // its own test.
  struct Case {
    int position;
    std::wstring in, out;
  } cases[] = {
      {1, L"A中", L"%41%D6%D0"},   // Url加密
      {2, L"%D6%D0", L"中"},       // Url解密
      {4, L"简体", L"簡體"},        // 简体→繁体
      {5, L"簡體", L"简体"},        // 繁体→简体
      {8, L"浣犲ソ", L"你好"},      // utf8→gb2312
      {9, L"你好", L"浣犲ソ"},      // gb2312→utf8
      {10, L"abc", L"a"},          // Ansi→Unicode
  };
  for (const auto& c : cases) {
    drive::SetText(source, c.in);
    // Emptied so that the wait below cannot be met by the output of the case before.
    drive::SetText(result, L"");
    ChooseEncoding(c.position);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == c.out; }, 3000))
        << "item " << c.position << " gave " << ui::Gbk(drive::Text(result));
  }
}

TEST_F(ToolsWindowTest, SwapCopyPasteAndClear) {
  drive::SetText(source, L"上面");
  drive::SetText(result, L"下面");
  drive::Click(Toolbar(L" 交换↑↓"));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(source) == L"下面"; }));
  EXPECT_EQ(drive::Text(result), L"上面");

  drive::Click(Toolbar(L"复制"));
  EXPECT_TRUE(drive::WaitUntil([&] { return ui::ClipboardText() == "上面"; }));

  // A text that is in neither box, so the source can only get it from the clipboard.
  ASSERT_TRUE(ui::SetClipboardText(nullptr, "剪贴板的文字"));
  drive::Click(Toolbar(L"粘贴"));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(source) == L"剪贴板的文字"; }));

  drive::Click(Toolbar(L"清空"));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(source).empty() && drive::Text(result).empty(); }));
}

// Callback for EnumChildWindows; found carries the address of a bool that the caller has set to
// false. Returning TRUE goes on to the next child, and a mark once made is not cleared.
BOOL CALLBACK MarkErrorText(HWND child, LPARAM found) {
  if (drive::Text(child) == L"翻译发生错误，请检查您的网络") *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// The empty SetUp holds the launch back, because Start.ini has to be written before the program
// starts. The window handles are set only once a test has called LaunchWithServicesAt.
class TranslationWindowTest : public ToolsWindowTest {
 protected:
  void SetUp() override {}
  void LaunchWithServicesAt(const std::string& base) {
    dir.WriteFile(L"Start.ini", "[皮肤]\r\n目录=\\set\\skin.ini\r\n[翻译]\r\nGoogle地址=" + base + "\r\n有道地址=" + base +
                                    "\r\n");
    Launch();
  }
};

TEST_F(TranslationWindowTest, PinyinAppendsWithALineBreak) {
  drive::LoopbackServer server;
  // The 19 bytes of the body are an array left unclosed, so the pinyin has to be cut out at the
  // quotes, not parsed as JSON: split there, the sixth piece is "ni hao".
  server.SetResponse(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 19\r\nConnection: close\r\n\r\n"
      "[[[\"a\",\"b\",\"ni hao\"");
  LaunchWithServicesAt("http://127.0.0.1:" + std::to_string(server.port()));
  drive::SetText(source, L"你好");
  drive::SetText(result, L"旧的");
  ChooseEncoding(3);  // 中文→拼音
  // 旧的 is not part of the expected text: the pinyin and its line break are all the box holds.
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == L"ni hao\r\n"; }, 5000)) << ui::Gbk(drive::Text(result));
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests()[0].rfind("GET /translate_a/t?client=t&text=%E4%BD%A0%E5%A5%BD&sl=auto&tl=zh-CN&pc=0 ", 0), 0u);
}

TEST_F(TranslationWindowTest, WithoutAServerPinyinSaysSoAndTranslationStaysEmpty) {
  LaunchWithServicesAt("http://127.0.0.1:1");  // nothing listens there
  drive::SetText(source, L"你好");
  drive::SetText(result, L"旧的");
  ChooseEncoding(1, L"翻译语言");  // 自动
  // A failed translation shows as 旧的 giving way to an empty box. The long limit leaves time for
  // the connection to fail.
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result).empty(); }, 15000));
  ChooseEncoding(3);  // 中文→拼音
  HWND box = nullptr;
  EXPECT_TRUE(drive::WaitUntil([&] { return (box = FindWindowW(L"#32770", L"信息：")) != nullptr; }, 15000));
  if (box) {
    bool found = false;
    EnumChildWindows(box, MarkErrorText, reinterpret_cast<LPARAM>(&found));
    EXPECT_TRUE(found);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  EXPECT_EQ(drive::Text(result), L"");
}

TEST_F(ToolsWindowTest, TheNumberPageConvertsAsYouTypeAndNamesKeys) {
  drive::Click(Button(L"超级按钮_常用工具", L"进制-键码"));
  HWND input = korrin->Find(L"编辑框_欲进制");
  // Hides the fixture's member result: the checks here read the number page's own box.
  HWND result = korrin->Find(L"编辑框_进制结果");
  ASSERT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(input) != FALSE; }));
  drive::Click(input);
  const wchar_t* expected[] = {L"2", L"19", L"FF"};
  const WORD keys[] = {'2', '5', '5'};
  // The conversion is checked after each key: 2, then 25 = 0x19, then 255 = 0xFF.
  for (int i = 0; i < 3; ++i) {
    drive::PressKey(keys[i]);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == expected[i]; })) << i;
  }
  // The input stays 255; choosing another conversion has to refresh the result by itself, to eight
  // ones in binary.
  drive::Click(korrin->Find(L"单选框_十到二"));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == L"11111111"; }));

  HWND box = korrin->Find(L"编辑框_键码");
  HWND code = korrin->Find(L"编辑框_键代码");
  HWND state = korrin->Find(L"编辑框_功能键");
  drive::Click(box);
  // Keypad 5 is expected to report 53, the code of the digit 5, and not its own virtual key code
  // 101. Tab has to be reported too instead of moving the focus, and its empty name must replace
  // A键.
  struct Case {
    WORD key;
    std::initializer_list<WORD> modifiers;
    const wchar_t *code, *state, *name;
  } cases[] = {{VK_NUMPAD5, {}, L"53", L"0", L"5键"},
               {'A', {VK_SHIFT}, L"65", L"2", L"A键"},
               {VK_TAB, {}, L"9", L"0", L""}};
  for (const auto& c : cases) {
    drive::PressKey(c.key, c.modifiers);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(code) == c.code; })) << ui::Gbk(c.code);
    EXPECT_EQ(drive::Text(state), c.state);
    EXPECT_EQ(drive::Text(box), c.name);
  }
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"tools-numbers.png")));
}

}  // namespace
