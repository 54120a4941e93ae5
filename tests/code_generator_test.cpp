// The code generator's text, byte for byte, for every language, both ways
// of declaring and both ways of finding, and the level chain of real windows;
// the C++ it writes compiled with the cross compiler and run against live
// windows, the C# compiled with mono's mcs, the Python with py_compile.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "spy/code_generator.h"
#include "testsupport/host.h"
#include "ui/files.h"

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
  for (int language : {spy::kEasyLanguage, spy::kVisualBasic, spy::kCpp, spy::kCSharp, spy::kPython}) {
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
  for (int language : {-1, 5, 7}) EXPECT_EQ(spy::GenerateFinderCode(language, kThree, {true, true}), "") << language;
  EXPECT_EQ(spy::GenerateFinderCode(spy::kEasyLanguage, {}, {}), "");
}

// C++, C# and Python: the dialog is a top-level window, the others children.
std::vector<spy::CodeLevel> WithPlaces(std::vector<spy::CodeLevel> levels) {
  levels[0].top_level = true;
  return levels;
}

TEST(CodeGenerator, WritesCppCSharpAndPythonForEveryWay) {
  const std::vector<spy::CodeLevel> three = WithPlaces(kThree), one = WithPlaces(kOne);
  const struct {
    int language;
    bool api_way, special_way;
    const std::vector<spy::CodeLevel>* levels;
    const char* code;
  } cases[] = {
      {spy::kCpp, true, true, &three,
       "#include <windows.h>\r\n\r\n"
       "HWND FindTargetWindow() {\r\n"
       "  HWND level1 = FindWindowExW(nullptr, nullptr, L\"#32770\", L\"\\u8BBE\\u7F6E\");\r\n"
       "  if (!level1) return nullptr;\r\n"
       "  HWND level2 = GetDlgItem(level1, 3);\r\n"
       "  if (!level2) return nullptr;\r\n"
       "  HWND level3 = GetDlgItem(level2, 1001);\r\n"
       "  return level3;\r\n}\r\n"},
      {spy::kCpp, false, false, &one,
       "HWND FindTargetWindow() {\r\n"
       "  HWND level1 = FindWindowExW(nullptr, nullptr, L\"TLoginForm\", L\"\\u767B\\u5F55\");\r\n"
       "  return level1;\r\n}\r\n"},
      {spy::kCSharp, false, false, &three,
       "    public static IntPtr FindTargetWindow()\r\n    {\r\n"
       "        IntPtr level1 = FindWindowEx(IntPtr.Zero, IntPtr.Zero, \"#32770\", \"\\u8BBE\\u7F6E\");\r\n"
       "        if (level1 == IntPtr.Zero) return IntPtr.Zero;\r\n"
       "        IntPtr level2 = FindWindowEx(level1, IntPtr.Zero, \"TPanel\", \"\");\r\n"
       "        if (level2 == IntPtr.Zero) return IntPtr.Zero;\r\n"
       "        IntPtr level3 = FindWindowEx(level2, IntPtr.Zero, \"Edit\", \"\\u7528\\u6237\\u540D\");\r\n"
       "        return level3;\r\n    }\r\n"},
      {spy::kCSharp, true, false, &one,
       "using System;\r\nusing System.Runtime.InteropServices;\r\n\r\nstatic class WindowFinder\r\n{\r\n"
       "    [DllImport(\"user32.dll\", CharSet = CharSet.Unicode)]\r\n"
       "    static extern IntPtr FindWindowEx(IntPtr parent, IntPtr childAfter, string className, string windowName);\r\n"
       "\r\n"
       "    public static IntPtr FindTargetWindow()\r\n    {\r\n"
       "        IntPtr level1 = FindWindowEx(IntPtr.Zero, IntPtr.Zero, \"TLoginForm\", \"\\u767B\\u5F55\");\r\n"
       "        return level1;\r\n    }\r\n}\r\n"},
      {spy::kPython, true, true, &one,
       "import ctypes\r\nfrom ctypes import wintypes\r\n\r\nuser32 = ctypes.WinDLL(\"user32\")\r\n"
       "user32.FindWindowExW.restype = wintypes.HWND\r\n"
       "user32.FindWindowExW.argtypes = (wintypes.HWND, wintypes.HWND, wintypes.LPCWSTR, wintypes.LPCWSTR)\r\n"
       "user32.GetDlgItem.restype = wintypes.HWND\r\n"
       "user32.GetDlgItem.argtypes = (wintypes.HWND, ctypes.c_int)\r\n\r\n\r\n"
       "def find_target_window():\r\n"
       "    level1 = user32.FindWindowExW(None, None, \"TLoginForm\", \"\\u767B\\u5F55\")\r\n"
       "    return level1\r\n"},
      {spy::kPython, false, true, &three,
       "def find_target_window():\r\n"
       "    level1 = user32.FindWindowExW(None, None, \"#32770\", \"\\u8BBE\\u7F6E\")\r\n"
       "    if not level1:\r\n        return None\r\n"
       "    level2 = user32.GetDlgItem(level1, 3)\r\n"
       "    if not level2:\r\n        return None\r\n"
       "    level3 = user32.GetDlgItem(level2, 1001)\r\n"
       "    return level3\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spy::GenerateFinderCode(c.language, *c.levels, {c.api_way, c.special_way}), c.code)
        << "language " << c.language << " api " << c.api_way << " special " << c.special_way;

  // An owned top-level window on the way is looked up among the desktop's
  // windows, in either finding way: below its owner it is not.
  std::vector<spy::CodeLevel> owned = three;
  owned[1].top_level = true;
  for (bool special : {false, true})
    EXPECT_NE(spy::GenerateFinderCode(spy::kCpp, owned, {false, special})
                  .find("HWND level2 = FindWindowExW(nullptr, nullptr, L\"TPanel\", L\"\");"),
              std::string::npos);
}

TEST(CodeGenerator, TitlesAreEscapedForEachLanguage) {
  spy::CodeLevel level;
  level.wide = true;
  level.top_level = true;
  level.wide_class_name = L"A\"B";
  // A quote, a backslash, line ends, Chinese, a control character, a
  // character beyond the BMP and a surrogate without its partner.
  level.wide_title = std::wstring(L"a\"b\\c\r\n\u4E2D\x01") + L"\xD83D\xDE00" + L"\xD800";
  const struct {
    int language;
    const char* literals;
  } cases[] = {
      {spy::kCpp, "L\"A\\\"B\", L\"a\\\"b\\\\c\\r\\n\\u4E2D\\001\\U0001F600\\uFFFD\""},
      {spy::kCSharp, "\"A\\\"B\", \"a\\\"b\\\\c\\r\\n\\u4E2D\\u0001\\uD83D\\uDE00\\uFFFD\""},
      {spy::kPython, "\"A\\\"B\", \"a\\\"b\\\\c\\r\\n\\u4E2D\\x01\\U0001F600\\uFFFD\""},
  };
  for (const auto& c : cases) {
    const std::string code = spy::GenerateFinderCode(c.language, {level}, {true, false});
    EXPECT_NE(code.find(c.literals), std::string::npos) << c.language << "\n" << code;
  }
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

// The generated code in the languages' own tools: a dialog-like window
// whose title holds a quote, a backslash and Chinese, a panel in it and an
// edit in the panel.
class GeneratedCodeTest : public LevelChainTest {
 protected:
  void SetUp() override {
    dialog_ = Keep(Make(L"Static", L"\u8BBE\u7F6E \"\u5F15\u53F7\" C:\\temp", WS_POPUP, nullptr));
    HWND panel = Make(L"Static", L"", WS_CHILD, dialog_, 3);
    edit_ = Make(L"Edit", L"\u7528\u6237\u540D", WS_CHILD, panel, 1001);
    levels_ = spy::ReadCodeLevels(spy::LevelChain(edit_));
  }
  // A file of the host, in the test's own folder.
  static std::string HostFile(const std::string& name) {
    return drive::HostTempPath("code-" + name);
  }
  static bool Write(const std::string& host_file, const std::string& text) {
    return ui::WriteFileBytes(drive::HostPath(host_file), ui::Bytes(text.begin(), text.end()));
  }
  HWND dialog_ = nullptr, edit_ = nullptr;
  std::vector<spy::CodeLevel> levels_;
};

// Built by the cross compiler of this build's architecture and run as a
// program of its own, the C++ finds the edit in both finding ways.
TEST_F(GeneratedCodeTest, CppBuiltAndRunFindsTheWindowAgain) {
  const char* compiler = sizeof(void*) == 8 ? "x86_64-w64-mingw32-g++-posix" : "i686-w64-mingw32-g++-posix";
  for (bool special : {false, true}) {
    const std::string code = spy::GenerateFinderCode(spy::kCpp, levels_, {true, special});
    const std::string way = special ? "special" : "normal";
    const std::string source = HostFile(way + ".cpp"), program = HostFile(way + ".exe"), out = HostFile(way + ".txt");
    ASSERT_TRUE(Write(source, code +
                                  "\r\n#include <cstdio>\r\n#include <cstdint>\r\n"
                                  "int main(int, char** argv) {\r\n"
                                  "  FILE* f = std::fopen(argv[1], \"w\");\r\n"
                                  "  std::fprintf(f, \"%llu\", (unsigned long long)(uintptr_t)FindTargetWindow());\r\n"
                                  "  std::fclose(f);\r\n}\r\n"));
    std::string output;
    int status = -1;
    ASSERT_TRUE(drive::RunOnHost(std::string(compiler) + " -static -o " + program + " " + source, &output, &status));
    ASSERT_EQ(status, 0) << code << output;

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring command = L"finder " + drive::HostPath(out);
    ASSERT_TRUE(CreateProcessW(drive::HostPath(program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    // The windows are this thread's: their messages are served meanwhile.
    while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const ui::Bytes printed = ui::ReadFileBytes(drive::HostPath(out));
    EXPECT_EQ(std::strtoull(std::string(printed.begin(), printed.end()).c_str(), nullptr, 10),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(edit_)))
        << way << "\n" << code;
    for (const std::string& f : {source, program, out}) DeleteFileW(drive::HostPath(f).c_str());
  }
}

// The C# (compiled by mono's mcs; the module way inside the declarations
// it leaves to the user) and the Python (py_compile) in all four ways.
TEST_F(GeneratedCodeTest, CSharpAndPythonCompileInEveryWay) {
  const std::string declarations =
      "using System;\r\nusing System.Runtime.InteropServices;\r\n\r\nstatic class WindowFinder\r\n{\r\n"
      "    [DllImport(\"user32.dll\", CharSet = CharSet.Unicode)]\r\n"
      "    static extern IntPtr FindWindowEx(IntPtr parent, IntPtr childAfter, string className, string windowName);\r\n"
      "    [DllImport(\"user32.dll\")]\r\n    static extern IntPtr GetDlgItem(IntPtr dialog, int id);\r\n";
  for (bool api : {false, true}) {
    for (bool special : {false, true}) {
      const std::string way = std::string(api ? "api-" : "module-") + (special ? "special" : "normal");
      std::string cs = spy::GenerateFinderCode(spy::kCSharp, levels_, {api, special});
      if (!api) cs = declarations + cs + "}\r\n";
      const std::string py = spy::GenerateFinderCode(spy::kPython, levels_, {api, special});
      const std::string cs_file = HostFile(way + ".cs"), py_file = HostFile(way + ".py");
      ASSERT_TRUE(Write(cs_file, cs));
      ASSERT_TRUE(Write(py_file, py));
      std::string output;
      int status = -1;
      ASSERT_TRUE(drive::RunOnHost("mcs -target:library -out:" + HostFile(way + ".dll") + " " + cs_file, &output, &status));
      EXPECT_EQ(status, 0) << way << "\n" << cs << output;
      ASSERT_TRUE(drive::RunOnHost("/usr/bin/python3 -m py_compile " + py_file, &output, &status));
      EXPECT_EQ(status, 0) << way << "\n" << py << output;
      ASSERT_TRUE(drive::RunOnHost("rm -f " + cs_file + " " + py_file + " " + HostFile(way + ".dll"), &output, &status));
    }
  }
}

}  // namespace
