// The code generator's text, byte for byte, for both languages, both ways
// of declaring and both ways of finding, and the level chain of real windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spy/code_generator.h"

namespace {

// The heads as the generated code starts.
const char kEasyApiSpecialHead[] =
    ".版本 2\r\n\r\n.DLL命令 _窗口控件ID取句柄, 整数型, \"user32\", \"GetDlgItem\", , 返回对话框控件句柄\r\n"
    "    .参数 父窗口句柄, 整数型\r\n    .参数 欲取句柄的控件ID, 整数型\r\n\r\n"
    ".子程序 窗口_控件ID取句柄, 整数型, 公开, 根据控件ID取出窗口句柄;\r\n"
    ".参数 父窗口句柄, 整数型, , 上一级的窗口句柄;\r\n"
    ".参数 欲取句柄的控件ID, 整数型, , 控件ID用 \"窗口_取控件ID()\"命令取回;\r\n\r\n"
    "返回 (_窗口控件ID取句柄 (父窗口句柄, 欲取句柄的控件ID))\r\n"
    ".DLL命令 _查找子窗口, 整数型, \"user32\", \"FindWindowExA\", , 窗口_查找子窗口\r\n"
    "    .参数 参数_父窗口句柄, 整数型\r\n    .参数 参数_子窗口, 整数型\r\n    .参数 参数_类名, 文本型\r\n"
    "    .参数 参数_标题, 文本型\r\n.版本 2\r\n\r\n"
    ".子程序 窗口_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n"
    ".参数 参数_父窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n"
    ".参数 参数_子窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n"
    ".参数 参数_窗口类名, 文本型, 可空, 窗口的类名\r\n.参数 参数_窗口标题, 文本型, 可空, 窗口听标题\r\n\r\n"
    "返回 (_查找子窗口 (参数_父窗口句柄, 参数_子窗口句柄, 参数_窗口类名, 参数_窗口标题))\r\n"
    ".子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n\r\n";
const char kEasyApiNormalHead[] =
    ".版本 2\r\n\r\n.DLL命令 _查找子窗口, 整数型, \"user32\", \"FindWindowExA\", , 窗口_查找子窗口\r\n"
    "    .参数 参数_父窗口句柄, 整数型\r\n    .参数 参数_子窗口, 整数型\r\n    .参数 参数_类名, 文本型\r\n"
    "    .参数 参数_标题, 文本型\r\n.版本 2\r\n\r\n"
    ".子程序 窗口_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n"
    ".参数 参数_父窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n"
    ".参数 参数_子窗口句柄, 整数型, 可空, 如果是取顶级的窗口句柄请留空\r\n"
    ".参数 参数_窗口类名, 文本型, 可空, 窗口的类名\r\n.参数 参数_窗口标题, 文本型, 可空, 窗口听标题\r\n\r\n"
    "返回 (_查找子窗口 (参数_父窗口句柄, 参数_子窗口句柄, 参数_窗口类名, 参数_窗口标题))\r\n"
    ".子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n\r\n";
const char kEasyModuleHead[] = ".子程序 子程序_取句柄, 整数型, 公开, 成功返回控件的句柄，失败返回0\r\n";

const char kBasicApiSpecialHead[] =
    "Declare Function FindWindowEx Lib \"user32\" Alias \"FindWindowExA\" (ByVal hWnd1 As Long, ByVal hWnd2 As Long, "
    "ByVal lpsz1 As String, ByVal lpsz2 As String) As Long\r\n"
    "Declare Function GetDlgItem Lib \"user32\" (ByVal hDlg As Long, ByVal nIDDlgItem As Long) As Long\r\n"
    "Function 窗口_取句柄(Optional 父句柄 As Long, Optional 子句柄 As Long, Optional 类名 As String, Optional 标题 As "
    "String)\r\n窗口_取句柄 = FindWindowEx(父句柄, 子句柄, 类名, 标题)\r\nEnd Function\r\n"
    "Function 子程序_取句柄() As Long\r\n";
const char kBasicApiNormalHead[] =
    "Declare Function FindWindowEx Lib \"user32\" Alias \"FindWindowExA\" (ByVal hWnd1 As Long, ByVal hWnd2 As Long, "
    "ByVal lpsz1 As String, ByVal lpsz2 As String) As Long\r\n"
    "Function 窗口_取句柄(Optional 父句柄 As Long, Optional 子句柄 As Long, Optional 类名 As String, Optional 标题 As "
    "String)\r\n窗口_取句柄 = FindWindowEx(父句柄, 子句柄, 类名, 标题)\r\nEnd Function\r\n"
    "Function 子程序_取句柄() As Long\r\n";
const char kBasicModuleHead[] = "Function 子程序_取句柄() As Long\r\n";

// A top-level window alone, and a control two levels below a dialog.
const std::vector<spy::CodeLevel> kOne = {{"TLoginForm", "登录", 0}};
const std::vector<spy::CodeLevel> kThree = {{"#32770", "设置", 0}, {"TPanel", "", 3}, {"Edit", "用户名", 1001}};

// The bodies after the head.
const char kEasyNormalOne[] =
    ".局部变量 局部_1级句柄, 整数型\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"TLoginForm\",\"登录\")\r\n"
    ".如果真 (局部_1级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "返回(局部_1级句柄)";
const char kEasySpecialOne[] =
    ".局部变量 局部_1级句柄, 整数型\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"TLoginForm\",\"登录\")\r\n"
    ".如果真 (局部_1级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "返回(局部_1级句柄)";
const char kEasyNormalThree[] =
    ".局部变量 局部_1级句柄, 整数型\r\n"
    ".局部变量 局部_2级句柄, 整数型\r\n"
    ".局部变量 局部_3级句柄, 整数型\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"#32770\",\"设置\")\r\n"
    ".如果真 (局部_1级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "局部_2级句柄 ＝ 窗口_取句柄 (局部_1级句柄, , \"TPanel\",\"\")\r\n"
    ".如果真 (局部_2级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "局部_3级句柄 ＝ 窗口_取句柄 (局部_2级句柄, , \"Edit\",\"用户名\")\r\n"
    ".如果真 (局部_3级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "返回(局部_3级句柄)";
const char kEasySpecialThree[] =
    ".局部变量 局部_1级句柄, 整数型\r\n"
    ".局部变量 局部_2级句柄, 整数型\r\n"
    ".局部变量 局部_3级句柄, 整数型\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"#32770\",\"设置\")\r\n"
    ".如果真 (局部_1级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "局部_2级句柄 ＝ 窗口_控件ID取句柄 (局部_1级句柄,3)\r\n"
    ".如果真 (局部_2级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "局部_3级句柄 ＝ 窗口_控件ID取句柄 (局部_2级句柄,1001)\r\n"
    ".如果真 (局部_3级句柄 ＝ -1)\r\n    返回 (0)\r\n.如果真结束\r\n"
    "返回(局部_3级句柄)";

const char kBasicNormalOne[] =
    "dim 局部_1级句柄 as long\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"TLoginForm\",\"登录\")\r\n"
    "if 局部_1级句柄 ＝ -1 then\r\n子程序_取句柄=0\r\nend if\r\n"
    "子程序_取句柄=局部_1级句柄\r\nEnd Function";
// The special way indents its return lines by two spaces.
const char kBasicSpecialOne[] =
    "dim 局部_1级句柄 as long\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"TLoginForm\",\"登录\")\r\n"
    "if 局部_1级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"
    "子程序_取句柄=局部_1级句柄\r\nEnd Function";
const char kBasicNormalThree[] =
    "dim 局部_1级句柄 as long\r\n"
    "dim 局部_2级句柄 as long\r\n"
    "dim 局部_3级句柄 as long\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"#32770\",\"设置\")\r\n"
    "if 局部_1级句柄 ＝ -1 then\r\n子程序_取句柄=0\r\nend if\r\n"
    "局部_2级句柄 ＝ 窗口_取句柄 (局部_1级句柄, , \"TPanel\",\"\")\r\n"
    "if 局部_2级句柄 ＝ -1 then\r\n子程序_取句柄=0\r\nend if\r\n"
    "局部_3级句柄 ＝ 窗口_取句柄 (局部_2级句柄, , \"Edit\",\"用户名\")\r\n"
    "if 局部_3级句柄 ＝ -1 then\r\n子程序_取句柄=0\r\nend if\r\n"
    "子程序_取句柄=局部_3级句柄\r\nEnd Function";
const char kBasicSpecialThree[] =
    "dim 局部_1级句柄 as long\r\n"
    "dim 局部_2级句柄 as long\r\n"
    "dim 局部_3级句柄 as long\r\n"
    "局部_1级句柄 ＝ 窗口_取句柄 (, , \"#32770\",\"设置\")\r\n"
    "if 局部_1级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"
    "局部_2级句柄 ＝ GetDlgItem (局部_1级句柄,3)\r\n"
    "if 局部_2级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"
    "局部_3级句柄 ＝ GetDlgItem (局部_2级句柄,1001)\r\n"
    "if 局部_3级句柄 ＝ -1 then\r\n  子程序_取句柄=0\r\nend if\r\n"
    "子程序_取句柄=局部_3级句柄\r\nEnd Function";

TEST(CodeGenerator, WritesTheWholeTextForEveryLanguageWayAndChain) {
  struct Case {
    int language;
    bool api_way, special_way;
    const std::vector<spy::CodeLevel>* levels;
    const char* head;
    const char* body;
  } cases[] = {
      {spy::kEasyLanguage, true, true, &kOne, kEasyApiSpecialHead, kEasySpecialOne},
      {spy::kEasyLanguage, true, false, &kOne, kEasyApiNormalHead, kEasyNormalOne},
      {spy::kEasyLanguage, false, false, &kOne, kEasyModuleHead, kEasyNormalOne},
      {spy::kEasyLanguage, false, true, &kOne, kEasyModuleHead, kEasySpecialOne},
      {spy::kEasyLanguage, true, true, &kThree, kEasyApiSpecialHead, kEasySpecialThree},
      {spy::kEasyLanguage, true, false, &kThree, kEasyApiNormalHead, kEasyNormalThree},
      {spy::kEasyLanguage, false, false, &kThree, kEasyModuleHead, kEasyNormalThree},
      {spy::kEasyLanguage, false, true, &kThree, kEasyModuleHead, kEasySpecialThree},
      {spy::kVisualBasic, true, true, &kOne, kBasicApiSpecialHead, kBasicSpecialOne},
      {spy::kVisualBasic, true, false, &kOne, kBasicApiNormalHead, kBasicNormalOne},
      {spy::kVisualBasic, false, false, &kOne, kBasicModuleHead, kBasicNormalOne},
      {spy::kVisualBasic, false, true, &kOne, kBasicModuleHead, kBasicSpecialOne},
      {spy::kVisualBasic, true, true, &kThree, kBasicApiSpecialHead, kBasicSpecialThree},
      {spy::kVisualBasic, true, false, &kThree, kBasicApiNormalHead, kBasicNormalThree},
      {spy::kVisualBasic, false, false, &kThree, kBasicModuleHead, kBasicNormalThree},
      {spy::kVisualBasic, false, true, &kThree, kBasicModuleHead, kBasicSpecialThree},
  };
  for (const Case& c : cases) {
    const std::string expected = std::string(c.head) + c.body;
    EXPECT_EQ(spy::GenerateFinderCode(c.language, *c.levels, {c.api_way, c.special_way}), expected)
        << "language " << c.language << " api " << c.api_way << " special " << c.special_way << " levels "
        << c.levels->size();
  }
}

TEST(CodeGenerator, EveryLineBreakIsCarriageReturnLineFeed) {
  for (int language : {spy::kEasyLanguage, spy::kVisualBasic}) {
    for (bool api : {false, true}) {
      for (bool special : {false, true}) {
        const std::string code = spy::GenerateFinderCode(language, kThree, {api, special});
        for (size_t i = 0; i < code.size(); ++i) {
          if (code[i] == '\n') {
            EXPECT_TRUE(i > 0 && code[i - 1] == '\r') << "bare LF at " << i;
          }
          if (code[i] == '\r') {
            EXPECT_TRUE(i + 1 < code.size() && code[i + 1] == '\n') << "bare CR at " << i;
          }
        }
      }
    }
  }
}

TEST(CodeGenerator, TextsGoInUnescapedAndNoLanguageGivesNothing) {
  const std::vector<spy::CodeLevel> quoted = {{"A\"B", "say \"hi\"", 0}};
  EXPECT_NE(spy::GenerateFinderCode(spy::kVisualBasic, quoted, {}).find("(, , \"A\"B\",\"say \"hi\"\")"), std::string::npos);
  for (int language : {-1, 2, 7}) EXPECT_EQ(spy::GenerateFinderCode(language, kThree, {true, true}), "") << language;
  EXPECT_EQ(spy::GenerateFinderCode(spy::kEasyLanguage, {}, {}), "");
}

// Windows of this process to walk: a dialog-like window with a panel and a
// control in it, an owned pop-up with a child, an owned overlapped window.
class LevelChainTest : public ::testing::Test {
 protected:
  static HWND Make(const wchar_t* cls, const wchar_t* title, DWORD style, HWND parent, int id = 0) {
    return CreateWindowExW(0, cls, title, style, 0, 0, 200, 100, parent,
                           (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
  }
  HWND Keep(HWND w) {
    made_.push_back(w);
    return w;
  }
  std::vector<HWND> made_;
};

TEST_F(LevelChainTest, WalksParentsAndOwnersUpToTheRootOwner) {
  HWND dialog = Keep(Make(L"Static", L"设置", WS_POPUP, nullptr));
  HWND panel = Make(L"Static", L"", WS_CHILD, dialog, 3);
  HWND edit = Make(L"Edit", L"用户名", WS_CHILD, panel, 1001);
  EXPECT_EQ(spy::LevelChain(dialog), std::vector<HWND>{dialog}) << "a top-level window without owner is alone";
  EXPECT_EQ(spy::LevelChain(edit), (std::vector<HWND>{edit, panel, dialog}));
  const std::vector<spy::CodeLevel> levels = spy::ReadCodeLevels(spy::LevelChain(edit));
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].class_name, "Static");
  EXPECT_EQ(levels[0].title, "设置");
  EXPECT_EQ(levels[1].control_id, 3);
  EXPECT_EQ(levels[2].class_name, "Edit");
  EXPECT_EQ(levels[2].title, "用户名");
  EXPECT_EQ(levels[2].control_id, 1001);

  // An owned pop-up's chain goes on through its owner.
  HWND popup = Keep(Make(L"Static", L"弹出", WS_POPUP, dialog));
  HWND in_popup = Make(L"Button", L"确定", WS_CHILD, popup, 1);
  EXPECT_EQ(spy::LevelChain(in_popup), (std::vector<HWND>{in_popup, popup, dialog}));

  // An owned overlapped window has no parent for GetParent: the chain stops
  // there, keeping the levels found so far.
  HWND overlapped = Keep(Make(L"Static", L"重叠", WS_OVERLAPPED, dialog));
  HWND in_overlapped = Make(L"Button", L"取消", WS_CHILD, overlapped, 2);
  EXPECT_EQ(spy::LevelChain(in_overlapped), (std::vector<HWND>{in_overlapped, overlapped}));
}

TEST_F(LevelChainTest, AWindowThatIsGoneIsAloneWithEmptyTexts) {
  HWND gone = Make(L"Static", L"将关闭", WS_POPUP, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(spy::LevelChain(gone), std::vector<HWND>{gone});
  const std::vector<spy::CodeLevel> levels = spy::ReadCodeLevels(spy::LevelChain(gone));
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].class_name, "");
  EXPECT_EQ(levels[0].title, "");
}

}  // namespace
